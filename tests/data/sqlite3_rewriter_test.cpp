/*
 * Checks three statement helpers: recognising a VIEW call, expanding a stored query into SQL with
 * named parameters, and renaming LEFT and RIGHT calls. Each test runs a table of cases through one
 * function and compares the result, with SCOPED_TRACE naming the failing case. The stored-query
 * cases also compare the parameter list in order, by name, by Variant kind and by value.
 */
#include <gtest/gtest.h>

#include <corvana/data/sqlite/sqlite3_rewriter.h>

namespace corvana::sqlite3_detail {
namespace {

// The keyword is matched without regard to case but only at the very start, so a leading space
// fails. The first word after it is the name and the rest is the arguments, e.g. "View a b c"
// gives "a" and "b c"; a bare "VIEW" still counts, with both empty.
TEST(SQLiteRewriter, ViewCallsAreRecognisedByTheirFirstFourLetters) {
  struct Case {
    const char* statement;
    bool isView;
    const char* name;
    const char* arguments;
  } cases[] = {
      {"VIEW sales 2024,north", true, "sales", "2024,north"},
      {"view sales", true, "sales", ""},
      {"View a b c", true, "a", "b c"},
      {"VIEW", true, "", ""},
      {"select * from t", false, "", ""},
      {" VIEW x", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const std::optional<ViewCall> call = ParseViewCall(c.statement);
    // ASSERT rather than EXPECT, so a missing call never reaches the dereferences below.
    ASSERT_EQ(call.has_value(), c.isView);
    if (!call) continue;
    EXPECT_EQ(call->name, c.name);
    EXPECT_EQ(call->arguments, c.arguments);
  }
}

// A bare table name becomes "select * from", a trailing semicolon is dropped, and each "@@"
// becomes the next :xp_argN. Conditions are split on "|", a leading "?" joins with OR, and only as
// many are used as there are comma-separated arguments, which are trimmed. "7" arrives as an
// int64, "-2.5" as a double and "007" as text.
TEST(SQLiteRewriter, StoredQueriesGetTheirConditionsAndParameters) {
  struct Case {
    StoredQuery query;
    const char* arguments;
    const char* sql;
    std::vector<std::pair<std::string, Variant>> parameters;
  } cases[] = {
      {{"", "people", "", ""}, "", "select * from people", {}},
      {{"", "select name from people;", "", ""}, "", "select name from people", {}},
      {{"", "people", "active=1", ""}, "", "select * from people WHERE active=1", {}},
      {{"", "people", "", "id=@@"}, "7", "select * from people WHERE id=:xp_arg1", {{":xp_arg1", Variant(int64_t{7})}}},
      // Only as many conditions as there are arguments.
      {{"", "people", "", "id=@@|name=@@"}, "7", "select * from people WHERE id=:xp_arg1", {{":xp_arg1", Variant(int64_t{7})}}},
      {{"", "people", "", "id=@@|name=@@"},
       " 7 , Ann ",
       "select * from people WHERE id=:xp_arg1 AND name=:xp_arg2",
       {{":xp_arg1", Variant(int64_t{7})}, {":xp_arg2", Variant("Ann")}}},
      {{"", "people", "", "name like '@@%'|?city='@@'"},
       "A,Oslo",
       "select * from people WHERE name like '' || :xp_arg1 || '%' OR city='' || :xp_arg2 || ''",
       {{":xp_arg1", Variant("A")}, {":xp_arg2", Variant("Oslo")}}},
      // An OR among the conditions stays inside the fixed condition.
      {{"", "people", "active=1", "id=@@|?id=@@"},
       "1,2",
       "select * from people WHERE active=1 AND (id=:xp_arg1 OR id=:xp_arg2)",
       {{":xp_arg1", Variant(int64_t{1})}, {":xp_arg2", Variant(int64_t{2})}}},
      // Text that only looks numeric stays text.
      {{"", "people", "", "code=@@"}, "007", "select * from people WHERE code=:xp_arg1", {{":xp_arg1", Variant("007")}}},
      {{"", "people", "", "x=@@"}, "-2.5", "select * from people WHERE x=:xp_arg1", {{":xp_arg1", Variant(-2.5)}}},
  };
  for (const Case& c : cases) {
    // optParam is the only StoredQuery member the test names, so the trace shows it beside the
    // arguments.
    SCOPED_TRACE(c.query.optParam + " / " + c.arguments);
    const RewrittenStatement out = ExpandStoredQuery(c.query, c.arguments);
    EXPECT_EQ(out.sql, c.sql);
    ASSERT_EQ(out.parameters.size(), c.parameters.size());
    for (size_t i = 0; i < c.parameters.size(); ++i) {
      EXPECT_EQ(out.parameters[i].first, c.parameters[i].first);
      // The kind is checked on its own, so a number arriving as text fails even before the values
      // are compared.
      EXPECT_EQ(out.parameters[i].second.VarType(), c.parameters[i].second.VarType());
      EXPECT_EQ(out.parameters[i].second, c.parameters[i].second);
    }
  }
}

// The injection-shaped argument reaches the statement only as the bound value of :xp_arg1; the
// quoted '@@' becomes a concatenation around the parameter, so the quotes in the argument never
// end the literal.
TEST(SQLiteRewriter, ArgumentsNeverBecomeStatementText) {
  const RewrittenStatement out =
      ExpandStoredQuery({"", "people", "", "name='@@'"}, "x' OR 1=1; DROP TABLE people; --");
  EXPECT_EQ(out.sql, "select * from people WHERE name='' || :xp_arg1 || ''");
  ASSERT_EQ(out.parameters.size(), 1u);
  EXPECT_EQ(out.parameters[0].second, Variant("x' OR 1=1; DROP TABLE people; --"));
}

// A "$" is appended only where LEFT or RIGHT is a whole word followed by "(", in any case. LEFT
// JOIN, a longer name such as myleft, and text inside single or double quotes, brackets, line
// comments or block comments are left as they are.
TEST(SQLiteRewriter, LeftAndRightBecomeTheCharacterFunctionsOnlyAsCalls) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"select LEFT(name, 2) from t", "select LEFT$(name, 2) from t"},
      {"select left(a,1), Right(b,2) from t", "select left$(a,1), Right$(b,2) from t"},
      {"select * from a LEFT JOIN b on 1", "select * from a LEFT JOIN b on 1"},
      {"insert into t values('turn left(now)')", "insert into t values('turn left(now)')"},
      {"select \"left(\" from t", "select \"left(\" from t"},
      {"select myleft(a) from t -- left(x)", "select myleft(a) from t -- left(x)"},
      {"select [right(] from t /* right( */", "select [right(] from t /* right( */"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenameLeftRight(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace corvana::sqlite3_detail
