// Form files: a form and every control on it as JSON, written and read through each control's
// WriteProperties/ReadProperties, so a form saved and loaded again is the same form.
//
// Format (version 1). One JSON object; member order is kept as written; every member not listed
// here is an error (a misspelt member would otherwise be lost without a word):
//
//   {
//     "corvanaForm": 1,                      format version, required
//     "name": "Form1",                       the form's name (an identifier)
//     "caption": "Orders",
//     "left": 0, "top": 0,                   position and size in twips (15 per pixel)
//     "width": 4800, "height": 3600,
//     "backColor": 2147483663,               OLE colours as unsigned numbers (0x8000000F here)
//     "foreColor": 2147483666,
//     "font": {"name": "Tahoma", "size": 8.25, "bold": false, "italic": false,
//              "underline": false, "strikethrough": false, "charset": 0},
//     "colorScheme": 0,                      XPTheme of the form's controls
//     "scaleMode": 1,                        1 twips, 2 points, 3 pixels
//     "keyPreview": false,
//     "controls": [                          in creation order; a container before what it holds
//       {
//         "type": "VelaXPButton",            a type of the control registry
//         "name": "cmdSave",                 unique on the form, compared without case
//         "container": "fraMain",            optional: an earlier container control
//         "left": 120, "top": 120, "width": 1215, "height": 375,   twips, in the container
//         "visible": true, "tabIndex": 0, "tabStop": true,
//         "default": false, "cancel": false, optional, for controls that act as buttons
//         "properties": { ... }              the control's property bag, key by key
//       }
//     ]
//   }
//
// Only "corvanaForm" is required; other members take the values a new form or control has.
//
// Property values. A key of the control's property table must hold its type: Boolean true/false;
// Integer, Long and enumerations whole numbers in range; colours whole numbers from -2147483648 to
// 4294967295 (written unsigned); Single and Double numbers; String strings; fonts, pictures and
// byte arrays the objects below. Keys the table does not know are kept in the bag as they are
// (controls that persist lists write one key per item) and encoded by their value:
//   null                                  Empty
//   true / false, numbers, strings        Boolean; Long (LongLong beyond, Double with a fraction);
//                                         String
//   {"font": {...}}                       a font, members as for the form's font; "name" required
//   {"picture": "<base64 PNG>", "pictureType": "bitmap" | "icon"}, or {"picture": null}
//   {"bytes": "<base64>"}                 a byte array (PNG images kept as bytes)
//   {"date": 45292.5}                     a Date (days since 30 December 1899)
//   {"currency": "12.3400"}               a Currency
//   {"error": 448}, {"null": true}        an error value, Null
//   {"array": [...], "lowerBound": 0}     an array of such values
// Pictures are stored as PNG (the pixels and their alpha; an icon keeps its type).
//
// Errors. A file that cannot be read raises 53 (missing) or 75 (unreadable). Bad JSON, a member of
// the wrong type, an unknown member, an unknown control type, a duplicate or invalid name, a
// container that is not an earlier container control, or a property value of the wrong type raise
// 321 with a description naming the place: "controls[2].properties.BCOL: expected a number". The
// whole file is checked before anything is made, and a load that fails leaves nothing behind.
// Saving writes a temporary file next to the target and renames it, so a failed save never leaves
// half a file in place of the old one; a value that has no form in the file (an arbitrary object,
// a number that is not finite) raises 321 naming its place.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <corvana/framework/control_registry.h>
#include <corvana/framework/form.h>

namespace corvana {

class Application;

inline constexpr int kFormFileVersion = 1;

struct FormLoadOptions {
  // The loaded form's ambient UserMode (false: design mode, no hover tracking).
  bool UserMode = true;
};

std::string FormToText(const Form& form);
void SaveForm(const Form& form, const std::string& path);

std::unique_ptr<Form> FormFromText(Application& app, std::string_view text, const FormLoadOptions& options = {},
                                   const ControlRegistry& registry = ControlRegistry::Default());
std::unique_ptr<Form> LoadForm(Application& app, const std::string& path, const FormLoadOptions& options = {},
                               const ControlRegistry& registry = ControlRegistry::Default());

}  // namespace corvana
