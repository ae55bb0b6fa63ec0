/*
 * Keeps the recordset's MoveComplete subscription in step with the bound source and passes moves
 * and binding changes on to the control's callback. Read and Write check the recordset's state
 * before they touch the field.
 */
#include <corvana/controls/field_binding.h>

namespace corvana {

void FieldBinding::Source(std::shared_ptr<Recordset> recordset) {
  moves_.Disconnect();
  source_ = std::move(recordset);
  if (source_) {
    moves_ = source_->on.MoveComplete += [this](EventReasonEnum) {
      if (on_changed_) on_changed_();
    };
  }
  Changed();
}

void FieldBinding::FieldName(const std::string& name) {
  field_ = name;
  Changed();
}

void FieldBinding::Changed() {
  if (Active() && on_changed_) on_changed_();
}

std::optional<Variant> FieldBinding::Read() const {
  if (!Active() || source_->State() != adStateOpen || source_->Bof() || source_->Eof()) return std::nullopt;
  return source_->Fields().Item(field_).Value();
}

bool FieldBinding::Write(const Variant& value) {
  if (!Active() || source_->State() != adStateOpen) return false;
  // Writing is refused only for an empty recordset, where BOF and EOF are both set; Read, by
  // contrast, refuses either one alone.
  if (source_->Bof() && source_->Eof()) return false;
  source_->Fields().Item(field_).Value(value);
  return true;
}

}  // namespace corvana
