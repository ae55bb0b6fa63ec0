// FieldBinding: one field of a recordset bound to one value of a control (a control's DataSource
// and DataField).
//
// The binding holds the recordset (a DataSource is an object reference: the control keeps it alive
// as long as it is set) and the field's name. It is active when both are set. While active:
//   - Read() gives the named field's value in the current record; nothing at BOF or EOF (no current
//     record).
//   - Write(v) stores v in the named field of the current record, unless the recordset is at both
//     BOF and EOF (empty); conversion errors of the field (3421 and the like) reach the caller.
//   - every MoveComplete of the recordset (moves, Find, Filter, Sort, AddNew, Requery, ...) calls
//     the OnRecordChanged callback, so the control shows the new record's value.
// Changing the recordset or the field name calls OnRecordChanged once as well, so a control shows
// the bound value as soon as the binding is complete. The subscription to the recordset's events
// ends when the binding is changed or destroyed; a recordset destroyed first is simply gone.
//
// The callback runs inside the recordset's event: it may read the recordset but must not move it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <corvana/data/recordset/recordset.h>
#include <corvana/framework/event.h>
#include <corvana/framework/variant.h>

namespace corvana {

class FieldBinding {
 public:
  FieldBinding() = default;
  FieldBinding(const FieldBinding&) = delete;
  FieldBinding& operator=(const FieldBinding&) = delete;

  // Called after the current record changed (or the binding did).
  void OnRecordChanged(std::function<void()> callback) { on_changed_ = std::move(callback); }

  const std::shared_ptr<Recordset>& Source() const { return source_; }
  void Source(std::shared_ptr<Recordset> recordset);
  const std::string& FieldName() const { return field_; }
  void FieldName(const std::string& name);

  bool Active() const { return source_ != nullptr && !field_.empty(); }
  // The bound field's value in the current record; nullopt when inactive or without a current
  // record. Raises the recordset's errors (3265 for an unknown field).
  std::optional<Variant> Read() const;
  // Stores the value; false (nothing written) when inactive or the recordset is empty.
  bool Write(const Variant& value);

 private:
  void Changed();

  std::shared_ptr<Recordset> source_;
  std::string field_;
  ScopedConnection moves_;
  std::function<void()> on_changed_;
};

}  // namespace corvana
