// Helpers shared by the data tests: a small recordset of people and ways to read it back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <corvana/data/recordset/recordset.h>
#include "framework/error_number.h"

namespace corvana::testing_support {

struct Person {
  int32_t id;
  std::optional<std::string> name;
  std::optional<double> amount;
  std::optional<Date> born;
  std::optional<bool> flag;
};

// id adInteger, name adVarWChar(50), amount adDouble, born adDate, flag adBoolean.
inline std::shared_ptr<Recordset> MakePeople(const std::vector<Person>& people,
                                             LockTypeEnum lockType = adLockBatchOptimistic) {
  auto rs = std::make_shared<Recordset>();
  rs->Fields().Append("id", adInteger);
  rs->Fields().Append("name", adVarWChar, 50);
  rs->Fields().Append("amount", adDouble);
  rs->Fields().Append("born", adDate);
  rs->Fields().Append("flag", adBoolean);
  rs->Open(Variant(), nullptr, adOpenStatic, lockType);
  {
    RecordsetLoader load = rs->Load();
    for (const Person& p : people) {
      load.Int(p.id);
      p.name ? load.Text(*p.name) : load.Null();
      p.amount ? load.Real(*p.amount) : load.Null();
      p.born ? load.Date(*p.born) : load.Null();
      p.flag ? load.Bool(*p.flag) : load.Null();
      load.EndRow();
    }
  }
  return rs;
}

// Five people with a Null here and there, ids 1 to 5.
inline std::shared_ptr<Recordset> MakeFivePeople(LockTypeEnum lockType = adLockBatchOptimistic) {
  return MakePeople({{1, "Alice", 10.5, Date(2020, 1, 5), true},
                     {2, "bob", 20.0, Date(2021, 6, 30), false},
                     {3, "Carol", std::nullopt, std::nullopt, true},
                     {4, "O'Brien", 5.0, Date(2019, 12, 31), false},
                     {5, "alfred", 30.0, Date(2022, 2, 2), std::nullopt}},
                    lockType);
}

// The ids of the view from the first record to the last; the position is left at EOF.
inline std::vector<int32_t> Ids(Recordset& rs, const char* field = "id") {
  std::vector<int32_t> ids;
  if (rs.RecordCount() == 0) return ids;
  rs.MoveFirst();
  while (!rs.Eof()) {
    ids.push_back(CLng(rs[field].Value()));
    rs.MoveNext();
  }
  return ids;
}

inline int32_t CurrentId(Recordset& rs) { return CLng(rs["id"].Value()); }

}  // namespace corvana::testing_support
