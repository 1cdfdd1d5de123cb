// SPDX-License-Identifier: MIT
// A temporary folder for a test, removed with everything in it when the test is done.
#include "tempdir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

tempdir::tempdir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "life-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
}

tempdir::~tempdir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string tempdir::write(const std::string &name, const std::string &data) const
{
    const std::string file = path + "/" + name;
    std::ofstream out(file, std::ios::binary);
    if (!(out << data) || !out.flush())
        throw std::runtime_error("cannot write " + file);
    return file;
}
