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
    std::string name, size, kind, what, also;
};

// The first two '#C' lines among the comments before an RLE file's header: its kind, and what it
// is. Of the kind the list shows what comes before the second comma.
void readkind(const std::string &text, entry *e)
{
    lines in(text);
    std::string_view line;
    int found = 0;
    while (in.next(&line)) {
        const std::string_view s = line.substr(firstchar(line));
        if (s.empty())
            continue;
        if (s[0] != '#')
            break;
        if (s.size() < 2 || (s[1] != 'C' && s[1] != 'c'))
            continue;
        const std::string c = shown(s.substr(2));
        if (c.compare(0, 5, "also:") == 0)
            e->also = shown(std::string_view(c).substr(5));
        else if (found < 2)
            (found++ == 0 ? e->kind : e->what) = c;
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

namespace
{

// The patterns of the collection in folder: each one's name and file, in the order of their names.
std::vector<std::pair<std::string, std::string>> collectionfiles(const std::string &folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    DIR *dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir)
        return files;
    for (;;) {
        errno = 0; // readdir tells its end from its failure by errno alone
        const dirent *d = readdir(dir);
        if (!d)
            break;
        std::string name = d->d_name;
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".rle") != 0)
            continue;
        name.erase(name.size() - 4);
        struct stat st;
        const std::string path = folder + "/" + name + ".rle";
        if (collectionname(name) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.emplace_back(name, path);
    }
    const int failed = errno;
    closedir(dir);
    if (failed) // a list cut short would pass over patterns that are there
        throw patternerror(folder + ": " + std::strerror(failed));
    std::sort(files.begin(), files.end());
    return files;
}

// The other names of a pattern, from its file's "#C also: NAME, NAME" line; none when the file
// cannot be read.
std::vector<std::string> aliasesof(const std::string &path)
{
    entry e;
    try {
        readkind(readinput(path), &e);
    } catch (const std::runtime_error &) {
        return {};
    }
    std::vector<std::string> names;
    for (size_t at = 0; at < e.also.size();) {
        const size_t comma = std::min(e.also.find(',', at), e.also.size());
        const std::string n = shown(std::string_view(e.also).substr(at, comma - at));
        if (collectionname(n))
            names.push_back(n);
        at = comma + 1;
    }
    return names;
}

// Optimal string alignment distance: insertions, deletions, substitutions and transpositions of
// two neighbours, each 1. Names are short, so the whole table is cheap.
size_t editdistance(const std::string &a, const std::string &b)
{
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); i++)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); j++)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); i++)
        for (size_t j = 1; j <= b.size(); j++) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

std::string namekey(const std::string &name)
{
    std::string key;
    for (const char c : name)
        if (c != '-' && c != '_')
            key += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return key;
}

std::string collectionfile(const std::string &name, const std::string &folder)
{
    struct stat st;
    if (folder.empty() || !collectionname(name))
        return "";
    if (const std::string path = folder + "/" + name + ".rle";
        stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return path;
    // Any case and any hyphens of a name, then the other names each file gives.
    const std::string key = namekey(name);
    const auto files = collectionfiles(folder);
    for (const auto &[n, path] : files)
        if (namekey(n) == key)
            return path;
    for (const auto &[n, path] : files)
        for (const std::string &alias : aliasesof(path))
            if (namekey(alias) == key)
                return path;
    return "";
}

std::vector<std::string> nearestnames(const std::string &name, const std::string &folder)
{
    // Within a third of the word's length, at least 1: "gilder" finds glider, "xyz" nothing.
    const std::string key = namekey(name);
    const size_t most = std::max<size_t>(1, key.size() / 3);
    size_t best = most + 1;
    std::vector<std::string> nearest;
    for (const auto &[n, path] : collectionfiles(folder)) {
        std::vector<std::string> names = aliasesof(path);
        names.insert(names.begin(), n);
        size_t own = most + 1; // the entry's nearest name, so that an entry is offered once
        std::string ownname;
        for (const std::string &candidate : names)
            if (const size_t d = editdistance(key, namekey(candidate)); d < own)
                own = d, ownname = candidate;
        if (own < best)
            best = own, nearest.clear();
        if (own == best && own <= most)
            nearest.push_back(ownname);
    }
    if (nearest.size() > 3)
        nearest.resize(3);
    return nearest;
}

std::string nosuchname(const std::string &name, const std::string &folder)
{
    const std::vector<std::string> nearest = nearestnames(name, folder);
    if (nearest.empty())
        return excerpt(name) + ": no such file, nor a pattern of that name in the collection " +
               "(lifeseed --list names them)";
    std::string names;
    for (size_t i = 0; i < nearest.size(); i++)
        names += (i == 0 ? "" : i + 1 == nearest.size() ? " or " : ", ") + nearest[i];
    return excerpt(name) + ": no such file, nor a pattern of that name; did you mean " + names +
           "?";
}

namespace
{

// Words of text, after an indent, as lines of at most 80 columns; a word longer than a line is cut.
std::string wrapped(const std::string &text, size_t indent)
{
    const size_t width = 80 - indent;
    std::string out, line;
    const auto flush = [&] {
        if (!line.empty())
            out += std::string(indent, ' ') + line + "\n";
        line.clear();
    };
    for (size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            at++;
            continue;
        }
        size_t end = std::min(text.find(' ', at), text.size());
        end = std::min(end, at + width);
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width)
            flush();
        line += (line.empty() ? "" : " ") + word;
        at = end;
    }
    flush();
    return out;
}

} // namespace

std::string collectionlist(const std::string &folder)
{
    if (folder.empty())
        throw patternerror("no collection of patterns beside the program or in " LIFE_DATADIR);
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        throw patternerror(folder + ": " + std::strerror(errno));
    closedir(dir);
    const auto files = collectionfiles(folder);

    std::vector<entry> entries;
    size_t namewidth = 0, kindwidth = 0;
    for (const auto &[name, path] : files) {
        const std::string text = readinput(path);
        const pattern p = parsepattern(text, path);
        entry e{name, std::to_string(p.width) + " x " + std::to_string(p.height), "", "", ""};
        readkind(text, &e);
        namewidth = std::max(namewidth, e.name.size());
        kindwidth = std::max(kindwidth, e.kind.size());
        entries.push_back(e);
    }
    // A line of name, kind and size, then what it is and its other names below, indented: 80
    // columns hold it.
    std::string list;
    for (const entry &e : entries) {
        std::string line = padded(e.name, namewidth) + padded(e.kind, kindwidth) + e.size;
        line.erase(line.find_last_not_of(' ') + 1);
        list += line + "\n" + wrapped(e.what, 4);
        if (!e.also.empty())
            list += wrapped("also: " + e.also, 4);
    }
    return list;
}
