// A check box bound to a column of an SQLite table. The box shows the "done" column of the current
// task; ticking it writes the column back to the database file, and the arrow buttons move between
// the tasks.
//
//   bound_check_box [tasks.db]                  a window (needs a display)
//   bound_check_box [tasks.db] --selftest       off screen: ticks the first task, checks that the
//                                               file holds the change, moves on and checks the box
// The database is created with three tasks when it does not exist yet.
#include <corvana/corvana.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace corvana;

namespace {

bool CreateTasks(SQLite3_Connection& db) {
  if (db.TableExists("tasks")) return true;
  return db.Execute(
      "CREATE TABLE tasks (id INTEGER PRIMARY KEY, title VARCHAR(60), done INTEGER NOT NULL DEFAULT 0);"
      "INSERT INTO tasks (title, done) VALUES ('Order paper', 0), ('Call the bank', 1), ('Back up the server', 0);");
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = "tasks.db";
  bool selftest = std::getenv("DISPLAY") == nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--selftest") {
      selftest = true;
    } else {
      path = arg;
    }
  }

  Application app(selftest ? std::unique_ptr<Backend>(std::make_unique<HeadlessBackend>()) : CreateSdlBackend());
  auto db = std::make_shared<SQLite3_Connection>();
  if (!db->OpenDB(path) || !CreateTasks(*db)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), db->ErrDescription().c_str());
    return EXIT_FAILURE;
  }
  std::shared_ptr<Recordset> tasks = db->Recordset("SELECT id, title, done FROM tasks ORDER BY id");
  if (tasks == nullptr) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), db->ErrDescription().c_str());
    return EXIT_FAILURE;
  }

  Form form(app, {.Caption = "Tasks", .Width = 4800, .Height = 2400});
  auto& done = form.Add<VelaXPCheckBox>("chkDone", {.Left = 300, .Top = 300, .Width = 4000, .Height = 300});
  auto& previous = form.Add<VelaXPButton>("cmdPrevious", {.Left = 300, .Top = 1050, .Width = 1200, .Height = 450});
  auto& next = form.Add<VelaXPButton>("cmdNext", {.Left = 1650, .Top = 1050, .Width = 1200, .Height = 450});
  previous.Caption("< &Previous");
  next.Caption("&Next >");

  // The box follows the recordset; its caption is the task's title.
  auto showTitle = [&] { done.Caption(tasks->Eof() ? std::string() : CStr(tasks->Fields()["title"].Value())); };
  done.DataField("done");
  done.DataSource(tasks);
  showTitle();
  // A click has already stored the box's value in the current record: write it to the file.
  done.on.Click += [&] {
    tasks->Update();
    tasks->UpdateBatch();
  };
  previous.on.Click += [&] {
    tasks->MovePrevious();
    if (tasks->Bof()) tasks->MoveFirst();
    showTitle();
  };
  next.on.Click += [&] {
    tasks->MoveNext();
    if (tasks->Eof()) tasks->MoveLast();
    showTitle();
  };
  form.on.Unload += [&](int16_t&) { app.Quit(); };
  form.Show();
  if (!selftest) return app.Run();

  auto& desktop = static_cast<HeadlessBackend&>(app.GetBackend());
  const std::string before = db->ExecScalar("SELECT done FROM tasks WHERE id = 1");
  desktop.Click(*done.GetWindow(), {8, 8});
  app.DoEvents();
  const std::string after = db->ExecScalar("SELECT done FROM tasks WHERE id = 1");
  desktop.Click(*next.GetWindow(), {20, 10});
  app.DoEvents();
  const std::string second = db->ExecScalar("SELECT done FROM tasks WHERE id = 2");
  std::printf("task 1: done %s -> %s; task 2 (%s): done %s, box %d\n", before.c_str(), after.c_str(),
              done.Caption().c_str(), second.c_str(), static_cast<int>(done.value()));
  const bool written = after == (before == "0" ? "1" : "0");
  const bool follows = done.value() == (second == "1" ? Checked : Unchecked);
  return written && follows ? EXIT_SUCCESS : EXIT_FAILURE;
}
