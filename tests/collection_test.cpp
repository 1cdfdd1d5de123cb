// SPDX-License-Identifier: MIT
// The collection of named patterns: what its files say, the file a name stands for, the list
// lifeseed prints, and both found by the built lifeseed in its build tree and once installed.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collection.h"
#include "collectioncheck.h"
#include "patterncheck.h"
#include "step.h"
#include "tempdir.h"

namespace
{

const std::string seeds = SEEDS_DIR;

// The names of the collection's patterns: its .rle files.
std::vector<std::string> names(const std::string &folder)
{
    std::vector<std::string> out;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".rle")
            out.push_back(entry.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The lines of a file's comments that begin with tag, without it.
std::vector<std::string> comments(const std::string &text, const std::string &tag)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && !line.empty() && line[0] == '#')
        if (line.compare(0, tag.size() + 1, tag + " ") == 0)
            out.push_back(line.substr(tag.size() + 1));
    return out;
}

// The size an RLE file's header gives, as "W x H".
std::string headersize(const std::string &text)
{
    const size_t header = text.find("\nx = ");
    long width, height;
    return header != std::string::npos &&
                   std::sscanf(text.c_str() + header, "\nx = %ld, y = %ld", &width, &height) == 2
               ? std::to_string(width) + " x " + std::to_string(height)
               : "";
}

// Whether a finder's line ends with a year, or says that it is unknown.
bool dated(const std::string &origin)
{
    const std::string last = origin.substr(origin.rfind(' ') + 1);
    return last == "unknown" || (last.size() == 4 && last >= "1960" && last <= "2099" &&
                                 last.find_first_not_of("0123456789") == std::string::npos);
}

// What the list shows of a kind: a still life, an oscillator and its period, a spaceship and its
// speed, a gun and its period, a methuselah and its lifespan.
std::string listed(const kind &k)
{
    const std::string period = ", period " + std::to_string(k.period);
    return k.what == "oscillator"   ? k.what + period
           : k.what == "spaceship"  ? k.what + ", " + k.speed + " " + k.direction
           : k.what == "gun"        ? k.emits + " gun" + period
           : k.what == "methuselah" ? k.what + ", lifespan " + std::to_string(k.lifespan)
                                    : k.what;
}

// The fields of a line of the list: columns parted by two blanks or more.
std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> out;
    for (size_t at = 0; at < line.size();) {
        const size_t gap = std::min(line.find("  ", at), line.size());
        out.push_back(line.substr(at, gap - at));
        at = std::min(line.find_first_not_of(' ', gap), line.size());
    }
    return out;
}

// The list matches the files of the collection in folder, line for line: each name, its kind as
// its kind line gives it, its size as its header gives it, and what it is, its second '#C' line.
void expectlistoffiles(const std::string &list, const std::string &folder)
{
    std::istringstream in(list);
    std::string line;
    for (const std::string &name : names(folder)) {
        ASSERT_TRUE(std::getline(in, line)) << "no line for " << name;
        const std::string text = readinput(folder + "/" + name + ".rle");
        const std::vector<std::string> f = fields(line), c = comments(text, "#C");
        ASSERT_EQ(f.size(), 4u) << line;
        ASSERT_GE(c.size(), 2u) << name;
        EXPECT_EQ(f[0], name);
        EXPECT_EQ(f[1], listed(readkind(c[0]))) << name;
        EXPECT_EQ(f[2], headersize(text)) << name;
        EXPECT_EQ(f[3], c[1]) << name;
    }
    EXPECT_FALSE(std::getline(in, line)) << "a line for no file: " << line;
}

// The patterns people name most, by kind, all in the collection under these names.
TEST(collection, HoldsTheNamedClassicsEachWithItsKind)
{
    const std::map<std::string, std::vector<std::string>> classics = {
        {"still life",
         {"block", "beehive", "loaf", "boat", "ship", "tub", "pond", "eater1", "snake", "barge"}},
        {"oscillator",
         {"blinker", "toad", "beacon", "clock", "pulsar", "pentadecathlon", "figure-eight",
          "galaxy", "tumbler", "queen-bee-shuttle"}},
        {"spaceship", {"glider", "lwss", "mwss", "hwss"}},
        {"gun", {"gosper-gun", "simkin-gun"}},
        {"methuselah",
         {"r-pentomino", "acorn", "diehard", "b-heptomino", "pi-heptomino", "rabbits",
          "thunderbird"}},
    };
    for (const auto &[what, group] : classics)
        for (const std::string &name : group) {
            const std::string file = collectionfile(name, seeds);
            ASSERT_EQ(file, seeds + "/" + name + ".rle");
            EXPECT_EQ(readkind(kindline(readinput(file))).what, what) << name;
        }
}

// Every file names its pattern, says who found it and when, gives its kind in the fixed form and
// one line of what it is, and has a header that gives the box of its cells.
TEST(collection, EveryFileSaysWhatItIsWhoFoundItAndWhen)
{
    for (const std::string &name : names(seeds)) {
        const std::string text = readinput(seeds + "/" + name + ".rle");
        const std::vector<std::string> titles = comments(text, "#N"),
                                       origins = comments(text, "#O"), lines = comments(text, "#C");
        ASSERT_EQ(titles.size(), 1u) << name;
        ASSERT_EQ(origins.size(), 1u) << name;
        EXPECT_TRUE(dated(origins[0])) << name << ": " << origins[0];
        ASSERT_GE(lines.size(), 2u) << name;
        const kind k = readkind(lines[0]);
        EXPECT_NE(k.what, "") << name << ": " << lines[0];
        if (k.what == "gun") {
            EXPECT_EQ(readkind(kindline(readinput(collectionfile(k.emits, seeds)))).what,
                      "spaceship")
                << name;
        }
        EXPECT_EQ(headersize(text), boxof(cellsof(readpattern(seeds + "/" + name + ".rle"))))
            << name;
    }
}

// A name is a plain word: whatever a path or other word names, even an existing file, it is no
// pattern of the collection.
TEST(collection, NamesAreWordsNeverPaths)
{
    tempdir dir;
    const std::string folder = dir.path + "/share";
    std::filesystem::create_directories(folder + "/folder.rle");
    const std::string glider = "#C spaceship, c/4 diagonal, period 4\nx = 3, y = 3\nbo$2bo$3o!\n";
    dir.write("share/glider.rle", glider);
    dir.write("share/Two_Words-2.rle", glider);
    dir.write("share/.hidden.rle", glider);
    dir.write("outside.rle", glider);
    dir.write("share/manifest", glider);
    const std::pair<const char *, bool> cases[] = {
        {"glider", true},       {"Two_Words-2", true},
        {"folder", false},     // a folder, not a file
        {"nosuch", false},     // no such file
        {"manifest", false},   // no .rle
        {"glider.rle", false}, // a file name, not a name
        {"../outside", false},  {"../share/glider", false},
        {"/etc/passwd", false}, {"", false},
        {".hidden", false},     {"-glider", false},
        {"glider/", false},     {"gli der", false},
        {"glider\n", false},
    };
    for (const auto &[name, found] : cases)
        EXPECT_EQ(collectionfile(name, folder), found ? folder + "/" + name + ".rle" : "") << name;
    EXPECT_EQ(collectionfile("glider", ""), "");
}

// lifeseed's own stepper as the collection's checks run it: generation n of the cells, where they
// are.
cellset lifeseedstep(const cellset &start, long n)
{
    long left = LONG_MAX, top = LONG_MAX, right = LONG_MIN, bottom = LONG_MIN;
    for (const auto &[x, y] : start) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
    }
    pattern p;
    if (!start.empty()) {
        p.width = int(right - left + 1);
        p.height = int(bottom - top + 1);
        p.cells.assign(size_t(p.width) * size_t(p.height), 0);
        for (const auto &[x, y] : start)
            p.cells[size_t(y - top) * size_t(p.width) + size_t(x - left)] = 1;
    }
    // Stepped one generation at a time, and read back in strips: the acorn's and the rabbits'
    // debris spans more cells than evolve gives back at once.
    universeptr u = openplane(p, left, top);
    long spent = 0;
    for (long g = 0; g < n; g++)
        if (const std::string why = stepuniverse(*u, &spent, evolvework); !why.empty())
            throw patternerror("the pattern: at generation " + std::to_string(g) + ", " + why);
    cellset cells;
    long x, y, width, height;
    if (!livebox(*u, &x, &y, &width, &height))
        return cells;
    for (long strip = 0; strip < height; strip += 256) {
        const pattern part =
            window(*u, x, y + strip, int(width), int(std::min(256L, height - strip)));
        for (const auto &[i, j] : cellsof(part))
            cells.insert({x + i, y + strip + j});
    }
    return cells;
}

// Every pattern of the collection does what its kind line says under lifeseed's own stepper too,
// as under Golly's in golly_test: the acorn and the rabbits too, whose debris spreads far wider
// than the board before they settle.
TEST(collection, EveryPatternDoesWhatItsKindLineSaysUnderLifeseedsStepper)
{
    for (const std::string &name : names(seeds)) {
        const std::string path = seeds + "/" + name + ".rle";
        const kind k = readkind(kindline(readinput(path)));
        const cellset start = cellsof(readpattern(path));
        const kind ship = k.what == "gun"
                              ? readkind(kindline(readinput(collectionfile(k.emits, seeds))))
                              : kind{};
        try {
            EXPECT_EQ(behaves(start, k, lifeseedstep, ship), "") << name;
        } catch (const patternerror &e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
    }
}

TEST(collection, ListMatchesTheFiles)
{
    const std::string list = collectionlist(seeds);
    expectlistoffiles(list, seeds);
    std::printf("collection: %zu patterns listed\n", names(seeds).size());
}

// Files as strangers write them: CR line ends, blanks, control characters in comments, no
// comments at all; and files that are not patterns of the collection beside them.
TEST(collection, ListShowsWhatAnyFileSays)
{
    tempdir dir;
    dir.write("crlf.rle",
              "#N CR LF\r\n#C  still life \r\n#C\tfour cells\r\nx = 2, y = 2\r\n2o$2o!\r\n");
    dir.write("plain.rle", "x = 3, y = 1\n3o!\n");
    dir.write("bell.rle",
              "#C oscillator, period 2, \x1b[31mred\n#c rings\a\nx = 1, y = 3\no$o$o!\n");
    dir.write("default.manifest", "glider@1,1\n");
    dir.write("life.bmp", "BM");
    dir.write("two words.rle", "x = 1, y = 1\no!\n");
    EXPECT_EQ(collectionlist(dir.path), "bell   oscillator, period 2  1 x 3  rings?\n"
                                        "crlf   still life            2 x 2  four cells\n"
                                        "plain                        3 x 1\n");
    std::filesystem::create_directory(dir.path + "/empty");
    EXPECT_EQ(collectionlist(dir.path + "/empty"), "");
}

TEST(collection, ListFailsSayingWhy)
{
    tempdir dir;
    dir.write("broken.rle", "x = 2, y = 1\n2o*!\n");
    EXPECT_EQ(failure([&] { collectionlist(dir.path); }).find(dir.path + "/broken.rle:2:3: "), 0u);
    EXPECT_NE(failure([&] { collectionlist(dir.path + "/none"); }).find("No such file"),
              std::string::npos);
    EXPECT_NE(failure([&] { collectionlist(""); }).find("no collection of patterns"),
              std::string::npos);
}

struct result {
    int status = -1;
    std::string out;
};

// A command's status and what it writes on standard output.
result run(const std::string &command)
{
    result r;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
        r.out.append(buffer, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The built lifeseed, where it was built and installed anywhere: its list is the collection's,
// and a name draws what the file it stands for draws.
void expectcollectionof(const std::string &lifeseed, const std::string &work)
{
    const result list = run("'" + lifeseed + "' --list");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, collectionlist(seeds)) << lifeseed;
    ASSERT_EQ(run("cd '" + work + "' && '" + lifeseed +
                  "' -o named.bmp glider@10,10 gosper-gun@100,50 r-pentomino")
                  .status,
              0);
    ASSERT_EQ(run("cd '" + work + "' && '" + lifeseed + "' -o files.bmp '" + seeds +
                  "/glider.rle@10,10' '" + seeds + "/gosper-gun.rle@100,50' '" + seeds +
                  "/r-pentomino.rle'")
                  .status,
              0);
    EXPECT_EQ(readinput(work + "/named.bmp"), readinput(work + "/files.bmp")) << lifeseed;
}

TEST(collection, TheBuiltLifeseedFindsTheSourceTreesCollection)
{
    tempdir work;
    expectcollectionof(LIFESEED_BINARY, work.path);
}

// Installed to a prefix other than the configured one, moved from there, and run through a link,
// it finds its own.
TEST(collection, AnInstalledLifeseedFindsItsOwnCollectionAnywhere)
{
    tempdir work;
    const std::string prefix = work.path + "/prefix", moved = work.path + "/moved";
    // All of it, named as its component so that the manifest of a real install, which make
    // uninstall reads, stays as it is.
    const result install = run("'" CMAKE_COMMAND "' --install '" BUILD_DIR "' --prefix '" + prefix +
                               "' --component Unspecified 2>&1");
    ASSERT_EQ(install.status, 0) << install.out;
    const std::string lifeseed = "/" INSTALL_BINDIR "/lifeseed";
    expectcollectionof(prefix + lifeseed, work.path);
    std::filesystem::rename(prefix, moved);
    expectcollectionof(moved + lifeseed, work.path);
    std::filesystem::create_symlink(moved + lifeseed, work.path + "/link");
    expectcollectionof(work.path + "/link", work.path);
}

} // namespace
