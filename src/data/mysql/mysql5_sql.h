// SQL text for MySQL servers: identifiers, stored queries and scripts. Pure text functions; the
// statements they produce or cut out are run by IMySQL5_Connection.
//
// Identifiers the library writes into a statement (table, column, database, trigger and procedure
// names) go in backticks with every backtick inside doubled, so no name can end the identifier
// early. A table name given by a caller may carry its database ("shop.orders"), and either part may
// already be in backticks ("`my db`.orders"); each part is quoted on its own.
//
// Stored queries. A statement whose first four characters are "VIEW" (any case) names a row of the
// table xp_proc: "VIEW name arg1,arg2". The row's xSQL is the query ("select * from " is put in
// front when it holds no "select"); its opt_param holds conditions separated by "|", of which the
// first n take the n arguments in place of "@@" (a condition starting with "?" is joined with OR,
// any other with AND); def_param is a fixed condition. Both are attached with WHERE.
//
// Scripts are split the way the command-line client does: statements end at the current delimiter
// (";" until a "DELIMITER x" line changes it) outside quotes, backticks and comments; "--" and "#"
// lines and /* ... */ comments between statements are skipped (executable /*! ... */ comments are
// statements' text and are kept).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvana::mysql5 {

// `name`, with backticks inside doubled.
std::string QuoteIdentifier(std::string_view name);
// A table name, optionally qualified by its database, each part quoted (see above).
std::string QuoteTableName(std::string_view name);

struct StoredQuery {
  std::string xSQL;
  std::string paramList;
  std::string defParam;
  std::string optParam;
};

// The name a "VIEW name args" statement refers to and its argument text; nullopt for any other
// statement.
struct StoredQueryCall {
  std::string name;
  std::string arguments;
};
std::optional<StoredQueryCall> ParseStoredQueryCall(std::string_view sql);
// The statement a stored query expands to with the given arguments; `original` when the stored
// query has no SQL.
std::string ExpandStoredQuery(const StoredQuery& query, std::string_view arguments, std::string_view original);

// Calls `run` with each statement of a script (without its delimiter) and the line it starts on;
// stops early when `run` returns false, and returns whether it ran to the end.
bool SplitScript(std::string_view script, const std::function<bool(std::string_view statement, int line)>& run);

}  // namespace corvana::mysql5
