// SPDX-License-Identifier: MIT
// A temporary folder for a test, removed with everything in it when the test is done.
#pragma once

#include <string>

// A fresh temporary folder, removed with everything in it when the object goes.
class tempdir
{
  public:
    tempdir();
    ~tempdir();
    tempdir(const tempdir &) = delete;
    tempdir &operator=(const tempdir &) = delete;

    // Writes data to the file name in the folder, and gives its path; throws when it cannot.
    std::string write(const std::string &name, const std::string &data) const;

    std::string path;
};
