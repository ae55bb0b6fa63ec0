#include "mysql5_fixture.h"

namespace corvana::testing_support {
namespace {

using Connecting = MySqlTest;

TEST_F(Connecting, OpensAsTheTestUserOverLoopback) {
  EXPECT_EQ(cn->State(), MY_CONN_OPEN);
  EXPECT_EQ(cn->DBName(), "corvana_test");
  EXPECT_EQ(cn->CharacterSetName(), "utf8mb4");
}

}  // namespace
}  // namespace corvana::testing_support
