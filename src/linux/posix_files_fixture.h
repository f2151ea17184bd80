// For the tests of the real file layer: each test runs in a fresh temporary directory as the
// current directory, with a PosixFiles and small helpers to set up and look at files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/failure.h"
#include "linux/posix_files.h"

namespace zelkam {

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "zelkam-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static ino_t InodeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  // The names in `directory` (the test's own by default).
  std::set<std::string> Entries(const std::string& directory = ".") const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  template <typename F>
  static ErrorNumber ErrorOf(F&& operation) {
    try {
      operation();
    } catch (const Failure& f) {
      return f.error();
    }
    ADD_FAILURE() << "no failure";
    return ErrorNumber::kIllegalFunctionCall;
  }

  PosixFiles files_;
  std::filesystem::path old_;
  std::filesystem::path dir_;
};

}  // namespace zelkam
