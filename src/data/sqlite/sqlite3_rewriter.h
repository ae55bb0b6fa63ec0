// The statement rewriter of the SQLite classes: stored queries ("VIEW name arguments") and the
// left( / right( renaming. Internal to the data folder; pure text work, no engine.
//
// A statement whose first four characters, upper-cased, are "VIEW" names a query stored in the
// xp_proc table: the name runs from the sixth character to the next blank, the rest are the
// arguments, separated by ",". The stored row gives the query (xSQL; "select * from " is put in
// front when it holds no "select"), a fixed condition (def_param) and optional conditions (opt_param,
// separated by "|"). Only as many optional conditions as there are arguments are used; each takes
// its own argument in place of "@@" and joins the ones before it with " AND ", or with " OR " when
// it begins with "?". The fixed and the built conditions are attached with " WHERE ", joined by
// " AND " when both exist.
//
// Arguments never become SQL text: each "@@" becomes a named parameter (:xp_arg1, :xp_arg2, ...)
// that the caller binds. An "@@" inside a quoted literal ('@@%') splits the literal around the
// parameter ('' || :xp_arg1 || '%'), so patterns keep working. Arguments that read as whole or
// decimal numbers are bound as numbers, everything else as text.
//
// left( and right( become left$( and right$( (the engine functions that cut characters) wherever
// they are function calls: never inside literals, quoted names or comments, and never as the end
// of a longer name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <corvana/framework/variant.h>

namespace corvana::sqlite3_detail {

struct StoredQuery {
  std::string paramList;
  std::string sql;
  std::string defParam;
  std::string optParam;
};

struct ViewCall {
  std::string name;
  std::string arguments;
};

struct RewrittenStatement {
  std::string sql;
  // Parameter name (with its ':') and value, for the first statement of `sql`.
  std::vector<std::pair<std::string, Variant>> parameters;
};

// The name and argument text of a "VIEW" statement; nullopt for any other statement.
std::optional<ViewCall> ParseViewCall(std::string_view statement);
// Builds the statement for a stored query; the query's sql must not be empty.
RewrittenStatement ExpandStoredQuery(const StoredQuery& query, std::string_view arguments);
// left( -> left$(, right( -> right$( outside literals, quoted names and comments.
std::string RenameLeftRight(std::string_view sql);

}  // namespace corvana::sqlite3_detail
