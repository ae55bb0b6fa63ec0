// The gallery's command-line pieces: rendering one control, and reading property values typed on
// the command line by the property's type.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <corvana/framework/control.h>
#include <corvana/framework/property_table.h>

namespace corvana::gallery {

// A mistake in what the user typed: the program prints it and exits with code 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Booleans true/false/yes/no/1/0; whole numbers in decimal or &H..& hex, range-checked by type;
// colours as whole numbers or #RRGGBB; numbers; strings as typed; fonts "Name[,size[,bold]...]";
// pictures and byte arrays from a file path (empty for none).
PropertyValue ParsePropertyValue(const PropertyInfo& row, const std::string& text);
// Sets a property by its public name through the control's table.
void ApplyProperty(Control& control, const std::string& name, const std::string& text);

// render TYPE [--size WxH] [--set Property=Value]... [--state up|hover|pressed|focus] [--out FILE]
int RunRender(const std::vector<std::string>& args);

}  // namespace corvana::gallery
