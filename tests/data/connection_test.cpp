/*
 * Tests DataConnection on its own, with no query engine behind it. It covers parsing connection
 * strings into settings whose keys ignore case, rebuilding the string, and hiding the password
 * once the connection is open. It also pins the error numbers for opening twice, closing twice,
 * malformed strings and running queries.
 */
#include <corvana/data/recordset/connection.h>

#include <gtest/gtest.h>

#include <corvana/data/recordset/recordset.h>
#include "recordset_fixture.h"

namespace corvana {
namespace {

using testing_support::ErrorNumberOf;

TEST(DataConnection, OpensWithAConnectionStringAndReportsItsSettings) {
  DataConnection cn;
  EXPECT_EQ(cn.State(), adStateClosed);
  // Spaces around keys and values are trimmed, keys are matched without regard to case, and a
  // quoted value may contain a semicolon.
  cn.Open("Provider=SQLOLEDB; Data Source = server1 ;Initial Catalog=\"a;b\"");
  EXPECT_EQ(cn.State(), adStateOpen);
  EXPECT_EQ(cn.Provider(), "SQLOLEDB");
  EXPECT_EQ(cn.ConnectionSetting("data source"), "server1");
  EXPECT_EQ(cn.ConnectionSetting("Initial Catalog"), "a;b");
  // The string is rebuilt as key=value pairs joined by semicolons, with the spaces removed and the
  // quotes kept.
  EXPECT_EQ(cn.ConnectionString(), "Provider=SQLOLEDB;Data Source=server1;Initial Catalog=\"a;b\"");
  // An open connection refuses both another Open and a new connection string, with error 3705.
  EXPECT_EQ(ErrorNumberOf([&] { cn.Open("Provider=x"); }), 3705);
  EXPECT_EQ(ErrorNumberOf([&] { cn.ConnectionString("Provider=x"); }), 3705);
  cn.Close();
  EXPECT_EQ(cn.State(), adStateClosed);
  // Closing a connection that is already closed gives error 3704.
  EXPECT_EQ(ErrorNumberOf([&] { cn.Close(); }), 3704);
}

TEST(DataConnection, PasswordIsNotShownOnceOpen) {
  DataConnection cn;
  cn.ConnectionString("Provider=MySQLProv;User ID=admin;Password=s3cret;Database=shop");
  EXPECT_NE(cn.ConnectionString().find("s3cret"), std::string::npos);  // as written, before Open
  cn.Open();
  // After Open, the password is left out of the string but is still returned by ConnectionSetting.
  // Close clears it.
  EXPECT_EQ(cn.ConnectionString(), "Provider=MySQLProv;User ID=admin;Database=shop");
  EXPECT_EQ(cn.ConnectionSetting("password"), "s3cret");  // for the class that connects
  cn.Close();
  EXPECT_EQ(cn.ConnectionSetting("Password"), "");
}

TEST(DataConnection, PersistSecurityInfoKeepsThePassword) {
  DataConnection cn;
  cn.Open("Persist Security Info=True;Pwd=abc", "", "");
  // With Persist Security Info=True, the Pwd stays in the string; the empty user and password
  // arguments add nothing.
  EXPECT_EQ(cn.ConnectionString(), "Persist Security Info=True;Pwd=abc");
}

TEST(DataConnection, UserAndPasswordArgumentsJoinTheSettings) {
  DataConnection cn;
  cn.Open("Provider=P", "bob", "pw");
  EXPECT_EQ(cn.ConnectionSetting("User ID"), "bob");
  EXPECT_EQ(cn.ConnectionSetting("Password"), "pw");
  // The user and password arguments become the User ID and Password settings, and the password is
  // then hidden like one written in the string.
  EXPECT_EQ(cn.ConnectionString(), "Provider=P;User ID=bob");
}

TEST(DataConnection, MalformedConnectionStringsAreRefused) {
  DataConnection cn;
  // A key without "=", an empty key and an unclosed quote each give error 3001, and the connection
  // stays closed.
  EXPECT_EQ(ErrorNumberOf([&] { cn.Open("Provider"); }), 3001);
  EXPECT_EQ(ErrorNumberOf([&] { cn.Open("=value"); }), 3001);
  EXPECT_EQ(ErrorNumberOf([&] { cn.Open("Password='unclosed"); }), 3001);
  EXPECT_EQ(cn.State(), adStateClosed);
}

TEST(DataConnection, HasNoQueryEngine) {
  auto cn = std::make_shared<DataConnection>();
  // On a closed connection Execute gives 3709. Once open, Execute, OpenSchema and Recordset::Open
  // through it give 3251.
  EXPECT_EQ(ErrorNumberOf([&] { cn->Execute("select 1"); }), 3709);  // closed
  cn->Open("Provider=Memory");
  EXPECT_EQ(ErrorNumberOf([&] { cn->Execute("select 1"); }), 3251);
  EXPECT_EQ(ErrorNumberOf([&] { cn->OpenSchema(adSchemaTables); }), 3251);
  Recordset rs;
  EXPECT_EQ(ErrorNumberOf([&] { rs.Open(Variant("select * from t"), cn); }), 3251);
  EXPECT_EQ(rs.State(), adStateClosed);
  EXPECT_EQ(cn->TypeName(), "Connection");
}

TEST(DataConnection, PropertiesAndSettingsAreKept) {
  DataConnection cn;
  cn.ConnectionTimeout(30);
  cn.CursorLocation(adUseClient);
  cn.Properties().Item("Jet OLEDB:Database Password", Variant("x"));
  EXPECT_EQ(cn.ConnectionTimeout(), 30);
  EXPECT_EQ(cn.CursorLocation(), adUseClient);
  // Property names are matched without regard to case.
  EXPECT_EQ(cn.Properties().Item("jet oledb:database password"), Variant("x"));
}

}  // namespace
}  // namespace corvana
