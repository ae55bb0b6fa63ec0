// The fixture of the MySQL tests: a private server for the test process (started by the first test
// that needs it, stopped when the tests end) and a connection as the test user.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <corvana/data/mysql/mysql5_connection.h>
#include <corvana/data/recordset/recordset.h>
#include "mysql5_test_server.h"
#include "recordset_fixture.h"

namespace corvana::testing_support {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class MySqlServerEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { MySqlTestServer::Instance().Stop(); }
};

inline const bool kMySqlServerEnvironmentAdded =
    (::testing::AddGlobalTestEnvironment(new MySqlServerEnvironment), true);

class MySqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MySqlTestServer& server = Server();
    ASSERT_TRUE(server.Start()) << server.Error();
    cn = std::make_shared<IMySQL5_Connection>();
    ASSERT_TRUE(server.ConnectAsUser(*cn)) << cn->ErrorDesc();
  }

  // A failure is often the server's own (it stopped, it refused): its log says which.
  void TearDown() override {
    if (HasFailure()) std::cerr << "server log:\n" << Server().LogTail() << "\n";
  }

  static MySqlTestServer& Server() { return MySqlTestServer::Instance(); }

  // Runs statements that must succeed.
  void Exec(std::initializer_list<std::string> statements) {
    for (const std::string& sql : statements) ASSERT_TRUE(cn->Execute(sql)) << sql << ": " << cn->ErrorDesc();
  }

  std::shared_ptr<Recordset> Rows(const std::string& sql) {
    std::shared_ptr<Recordset> rs = cn->Recordset(sql);
    EXPECT_TRUE(rs) << sql << ": " << cn->ErrorDesc();
    return rs;
  }

  std::shared_ptr<IMySQL5_Connection> cn;
};

}  // namespace corvana::testing_support
