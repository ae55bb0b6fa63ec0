// Corvana: everything a program may use, in one include.
//
//   #include <corvana/corvana.h>
//
// It reads the library's public headers only; none of them needs a third-party header, so a
// program needs nothing but the installed include folder to compile against it. A program that
// cares about build time includes the few <corvana/FOLDER/file.h> headers it uses instead.
#pragma once

// The window system: windows, messages, the loop, timers, screens
#include <corvana/platform/application.h>
#include <corvana/platform/backend.h>
#include <corvana/platform/compose.h>
#include <corvana/platform/error.h>
#include <corvana/platform/geometry.h>
#include <corvana/platform/keys.h>
#include <corvana/platform/locale.h>
#include <corvana/platform/message_params.h>
#include <corvana/platform/messages.h>
#include <corvana/platform/pixel_buffer.h>
#include <corvana/platform/png_reader.h>
#include <corvana/platform/png_writer.h>
#include <corvana/platform/pointer.h>
#include <corvana/platform/region.h>
#include <corvana/platform/screen.h>
#include <corvana/platform/shell.h>
#include <corvana/platform/system_sound.h>
#include <corvana/platform/temp_file.h>
#include <corvana/platform/text_renderer.h>
#include <corvana/platform/utf8.h>
#include <corvana/platform/window.h>

// Its native widgets: edit box, menus, pop-up panels, tooltips
#include <corvana/platform/widgets/edit_box.h>
#include <corvana/platform/widgets/edit_text.h>
#include <corvana/platform/widgets/menu.h>
#include <corvana/platform/widgets/popup.h>
#include <corvana/platform/widgets/tooltip.h>

// The in-memory desktop (tests, PNG output without a display)
#include <corvana/platform/headless/headless_backend.h>

// Real windows on a desktop
#include <corvana/platform/sdl/sdl_backend.h>

// Leaf helpers
#include <corvana/util/base64.h>
#include <corvana/util/checksum.h>
#include <corvana/util/cls_encrypt.h>
#include <corvana/util/crypto_provider.h>
#include <corvana/util/hex.h>
#include <corvana/util/number_words.h>
#include <corvana/util/rounding.h>
#include <corvana/util/sort_array.h>
#include <corvana/util/sql_text.h>

// Surfaces, colours, primitives, text, pictures, skin artwork
#include <corvana/render/barcode39.h>
#include <corvana/render/color.h>
#include <corvana/render/desktop_settings.h>
#include <corvana/render/font.h>
#include <corvana/render/font_desc.h>
#include <corvana/render/font_text_renderer.h>
#include <corvana/render/menu_paint.h>
#include <corvana/render/message_hook_object.h>
#include <corvana/render/my_functions.h>
#include <corvana/render/picture.h>
#include <corvana/render/picture_pointer.h>
#include <corvana/render/primitives.h>
#include <corvana/render/skin.h>
#include <corvana/render/surface.h>
#include <corvana/render/text.h>
#include <corvana/render/trans_blt.h>

// Values, events, property bags, the control base, forms and form files
#include <corvana/framework/control.h>
#include <corvana/framework/control_registry.h>
#include <corvana/framework/date.h>
#include <corvana/framework/event.h>
#include <corvana/framework/form.h>
#include <corvana/framework/form_file.h>
#include <corvana/framework/format.h>
#include <corvana/framework/paint_state.h>
#include <corvana/framework/property_bag.h>
#include <corvana/framework/property_table.h>
#include <corvana/framework/push_control.h>
#include <corvana/framework/send_keys.h>
#include <corvana/framework/variant.h>
#include <corvana/framework/xp.h>

// Data
#include <corvana/data/cls_adodb_recordset.h>
#include <corvana/data/xlsx_export.h>
#include <corvana/data/recordset/connection.h>
#include <corvana/data/recordset/field.h>
#include <corvana/data/recordset/recordset.h>
#include <corvana/data/recordset/recordset_types.h>
#include <corvana/data/sqlite/sqlite3_connection.h>
#include <corvana/data/sqlite/sqlite3_errors.h>
#include <corvana/data/sqlite/sqlite3_lua.h>
#include <corvana/data/sqlite/sqlite3_recordset.h>
#include <corvana/data/mysql/mysql5_bridge.h>
#include <corvana/data/mysql/mysql5_connection.h>
#include <corvana/data/mysql/mysql5_recordset.h>
#include <corvana/data/mysql/mysql5_sql.h>
#include <corvana/data/mysql/mysql5_table_source.h>
#include <corvana/data/mysql/mysql5_values.h>

// Sockets, mail, ping, downloads
#include <corvana/net/download.h>
#include <corvana/net/frame.h>
#include <corvana/net/icmp_echo.h>
#include <corvana/net/mail_message.h>
#include <corvana/net/my_winsock.h>
#include <corvana/net/socket_util.h>
#include <corvana/net/tls_channel.h>
#include <corvana/net/winsock_errors.h>

// The themed controls
#include <corvana/controls/back_style.h>
#include <corvana/controls/field_binding.h>
#include <corvana/controls/basic/button_look.h>
#include <corvana/controls/basic/button_properties.h>
#include <corvana/controls/basic/button_skin.h>
#include <corvana/controls/basic/check_control.h>
#include <corvana/controls/basic/check_glyphs.h>
#include <corvana/controls/basic/scroll_bar_look.h>
#include <corvana/controls/basic/scroll_bar_skin.h>
#include <corvana/controls/basic/velaxp_button.h>
#include <corvana/controls/basic/velaxp_check_box.h>
#include <corvana/controls/basic/velaxp_label.h>
#include <corvana/controls/basic/velaxp_option_button.h>
#include <corvana/controls/basic/velaxp_progress_bar.h>
#include <corvana/controls/basic/velaxp_scroll_bar.h>
#include <corvana/controls/list/image_list.h>
#include <corvana/controls/list/image_stream.h>
#include <corvana/controls/list/my_image_list.h>

// The utility component
#include <corvana/library/library_component.h>
