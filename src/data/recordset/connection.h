// DataConnection: what recordsets are opened through, in the shape of the host recordset library's
// connection (state, connection string, provider, time-out, cursor location, properties).
//
// This base class is the in-memory stand-in: it has no query engine. Opened with a connection
// string it records the settings; the one source it can open itself is a recordset saved by
// Recordset::Save (a file name, as the host's persistence provider does). Execute and OpenSchema
// raise 3251 here; the database classes derive from it and supply them.
//
// Secrets: once open, ConnectionString() no longer shows the password ("Password", "Pwd") unless
// the string asked for "Persist Security Info=True", as the host does by default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <corvana/data/recordset/recordset_types.h>

namespace corvana {

class Recordset;

class DataConnection : public std::enable_shared_from_this<DataConnection> {
 public:
  DataConnection() = default;
  virtual ~DataConnection() = default;
  DataConnection(const DataConnection&) = delete;
  DataConnection& operator=(const DataConnection&) = delete;

  // The class name as the host's TypeName reports it; database classes return their own.
  virtual std::string TypeName() const { return "Connection"; }

  // Empty arguments keep what ConnectionString() was set to. 3705 when already open.
  virtual void Open(std::string_view connectionString = {}, std::string_view userId = {},
                    std::string_view password = {}, int32_t options = -1);
  virtual void Close();
  int32_t State() const { return open_ ? adStateOpen : adStateClosed; }

  std::string ConnectionString() const;
  // 3705 while open.
  void ConnectionString(std::string_view value);
  // The value of one keyword of the connection string ("Data Source", any case), "" when absent.
  // Database classes read their settings here; the password is only available until Close.
  std::string ConnectionSetting(std::string_view keyword) const;
  const std::string& Provider() const { return provider_; }
  void Provider(std::string_view value);
  int32_t ConnectionTimeout() const { return connectionTimeout_; }
  void ConnectionTimeout(int32_t seconds) { connectionTimeout_ = seconds; }
  int32_t CommandTimeout() const { return commandTimeout_; }
  void CommandTimeout(int32_t seconds) { commandTimeout_ = seconds; }
  CursorLocationEnum CursorLocation() const { return cursorLocation_; }
  void CursorLocation(CursorLocationEnum value) { cursorLocation_ = value; }
  corvana::Properties& Properties() { return properties_; }

  // Runs a command and returns its rows (an empty, closed recordset for commands without rows).
  virtual std::shared_ptr<Recordset> Execute(std::string_view commandText, int32_t* recordsAffected = nullptr,
                                             int32_t options = adCmdUnspecified);
  virtual std::shared_ptr<Recordset> OpenSchema(SchemaEnum schema, const Variant& restrictions = Variant());
  // Fills `recordset` from `source` for Recordset::Open. The base class opens saved recordset
  // files and refuses anything else with 3251.
  virtual void OpenRecordset(Recordset& recordset, std::string_view source, CursorTypeEnum cursorType,
                             LockTypeEnum lockType, int32_t options);

 protected:
  void RequireOpen(std::string_view operation) const;

 private:
  std::vector<std::pair<std::string, std::string>> settings_;
  bool persistSecurityInfo_ = false;
  std::string provider_;
  int32_t connectionTimeout_ = 15;
  int32_t commandTimeout_ = 30;
  CursorLocationEnum cursorLocation_ = adUseServer;
  corvana::Properties properties_;
  bool open_ = false;
};

}  // namespace corvana
