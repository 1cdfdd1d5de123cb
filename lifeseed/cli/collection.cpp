// SPDX-License-Identifier: MIT
// The collection of named patterns: finding its folder, a name's file, and the list of them all.
#include "collection.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "input.h"
#include "readpattern.h"
#include "text.h"

namespace
{

bool isfolder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A comment as the list shows it: without the blanks around it, and with any control character,
// which a terminal might act on, as '?'.
std::string shown(std::string_view s)
{
    s.remove_prefix(firstchar(s));
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    std::string out(s);
    for (char &c : out)
        if ((unsigned char)c < 0x20 || c == 0x7f)
            c = '?';
    return out;
}

struct entry {
    std::string name, size, kind, what;
};

// The first two '#C' lines among the comments before an RLE file's header: its kind, and what it
// is. Of the kind the list shows what comes before the second comma.
void readkind(const std::string &text, entry *e)
{
    lines in(text);
    std::string_view line;
    int found = 0;
    while (found < 2 && in.next(&line)) {
        const std::string_view s = line.substr(firstchar(line));
        if (s.empty())
            continue;
        if (s[0] != '#')
            break;
        if (s.size() >= 2 && (s[1] == 'C' || s[1] == 'c'))
            (found++ == 0 ? e->kind : e->what) = shown(s.substr(2));
    }
    // The kind and its first figure: a period, a speed or a lifespan.
    if (const size_t comma = e->kind.find(','); comma != std::string::npos)
        e->kind.erase(std::min(e->kind.find(',', comma + 1), e->kind.size()));
}

std::string padded(const std::string &s, size_t width)
{
    return s + std::string(width - s.size() + 2, ' ');
}

} // namespace

bool collectionname(const std::string &name)
{
    const auto alnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (name.empty() || !alnum(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return alnum(c) || c == '-' || c == '_'; });
}

std::string collectionfolder()
{
    std::vector<std::string> candidates;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self);
    if (n > 0 && size_t(n) < sizeof self) {
        std::string folder(self, size_t(n));
        folder.erase(folder.rfind('/') + 1);
        candidates.push_back(folder + "seeds");
        candidates.push_back(folder + LIFE_DATADIR_FROM_BINDIR);
    }
    candidates.push_back(LIFE_DATADIR);
    for (const std::string &folder : candidates)
        if (isfolder(folder))
            return folder;
    return "";
}

std::string collectionfile(const std::string &name, const std::string &folder)
{
    struct stat st;
    const std::string path = folder + "/" + name + ".rle";
    if (folder.empty() || !collectionname(name) || stat(path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return "";
    return path;
}

std::string collectionlist(const std::string &folder)
{
    if (folder.empty())
        throw patternerror("no collection of patterns beside the program or in " LIFE_DATADIR);
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        throw patternerror(folder + ": " + std::strerror(errno));
    std::vector<std::pair<std::string, std::string>> files; // each pattern's name and file
    for (;;) {
        errno = 0; // readdir tells its end from its failure by errno alone
        const dirent *d = readdir(dir);
        if (!d)
            break;
        std::string name = d->d_name;
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".rle") != 0)
            continue;
        name.erase(name.size() - 4);
        if (std::string path = collectionfile(name, folder); !path.empty())
            files.emplace_back(name, path);
    }
    const int failed = errno;
    closedir(dir);
    if (failed)
        throw patternerror(folder + ": " + std::strerror(failed));
    std::sort(files.begin(), files.end());

    std::vector<entry> entries;
    size_t namewidth = 0, sizewidth = 0, kindwidth = 0;
    for (const auto &[name, path] : files) {
        const std::string text = readinput(path);
        const pattern p = parsepattern(text, path);
        entry e{name, std::to_string(p.width) + " x " + std::to_string(p.height), "", ""};
        readkind(text, &e);
        namewidth = std::max(namewidth, e.name.size());
        sizewidth = std::max(sizewidth, e.size.size());
        kindwidth = std::max(kindwidth, e.kind.size());
        entries.push_back(e);
    }
    std::string list;
    for (const entry &e : entries) {
        std::string line = padded(e.name, namewidth) + padded(e.kind, kindwidth) +
                           padded(e.size, sizewidth) + e.what;
        line.erase(line.find_last_not_of(' ') + 1);
        list += line + "\n";
    }
    return list;
}
