// A temporary folder for database files and a connection that records its errors and history.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <corvana/data/sqlite/sqlite3_connection.h>

namespace corvana::testing {

// Creates a unique directory under the system temp path and removes it with all its contents when
// destroyed, so each test starts with an empty folder.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvana-sqlite-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why pattern's own buffer is passed
    // and then read back; on failure it throws, so no test runs without its folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Sorted, so tests can compare a listing with a fixed vector.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadText(const std::string& path) {
  // Binary mode keeps bytes such as CR and zero unchanged, which the export and encryption checks
  // depend on.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Each test gets a fresh connection whose error and executed-SQL events are appended to errors and
// history.
class SQLiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = std::make_shared<SQLite3_Connection>();
    db->on.OnError += [this](int32_t& number, std::string& description) {
      errors.push_back(std::to_string(number) + ": " + description);
    };
    db->on.ExecuteHistory += [this](std::string& sql, int32_t&, int32_t&) { history.push_back(sql); };
  }

  // A keyless file database with a small table of people.
  void OpenPeople(const std::string& password = {}) {
    // ASSERT inside a helper returns only from the helper, and the calling test goes on unless it
    // checks for fatal failures.
    ASSERT_TRUE(db->OpenDB(folder.File("people.db3"), password)) << db->ErrDescription();
    // VARCHAR(20) and DATE are declared so field types and sizes can be checked. The second row
    // has a NULL salary and the third a NULL date and a name with an apostrophe.
    ASSERT_TRUE(db->Execute(
        "CREATE TABLE people (id INTEGER PRIMARY KEY, name VARCHAR(20), born DATE, salary REAL, photo BLOB);"
        "INSERT INTO people (name, born, salary) VALUES ('Ann', '1980-02-03', 1500.5);"
        "INSERT INTO people (name, born, salary) VALUES ('Bob', '1975-12-31', NULL);"
        "INSERT INTO people (name, born, salary) VALUES ('O''Hara', NULL, 99);"))
        << db->ErrDescription();
    // Setup statements are dropped from history, so tests see only their own.
    history.clear();
  }

  // Declared before db, so db is destroyed first and the folder's files are removed after the
  // connection is released.
  TempFolder folder;
  std::shared_ptr<SQLite3_Connection> db;
  std::vector<std::string> errors;
  std::vector<std::string> history;
};

}  // namespace corvana::testing
