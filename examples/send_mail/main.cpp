// Sending a mail through an SMTP server with a login (SendMailX of the socket control), printing
// the dialogue as it goes.
//
//   send_mail --server HOST --port PORT --user NAME --password SECRET --from ADDRESS --to ADDRESS
//             [--subject TEXT] [--text TEXT]
// Exit status 0 when the server accepted the mail. Without STARTTLS the login is sent only to a
// server on this machine (see AllowPlainAuth).
#include <corvana/corvana.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using namespace corvana;

int main(int argc, char** argv) {
  std::map<std::string, std::string> options{{"--server", "127.0.0.1"}, {"--port", "25"},
                                              {"--subject", "Hello from Corvana"},
                                              {"--text", "This mail was sent by the send_mail example."}};
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  for (const char* required : {"--user", "--password", "--from", "--to"}) {
    if (!options.contains(required)) {
      std::fprintf(stderr, "send_mail: %s is missing\n", required);
      return 2;
    }
  }

  Application app(std::make_unique<HeadlessBackend>(Rect{0, 0, 640, 480}, ClockKind::Real));
  MyWinsock mailer(app);
  mailer.on.SendMailInfo += [](std::string& line) { std::printf("%s\n", line.c_str()); };
  mailer.on.OnError += [](int32_t&, int32_t& number, std::string& text) {
    std::fprintf(stderr, "error %d: %s\n", number, text.c_str());
  };
  const Variant sent = mailer.SendMailX(options["--server"], options["--user"], options["--password"],
                                        options["--from"], options["--to"], options["--subject"],
                                        options["--text"], xpNormal, false, {}, {}, {},
                                        std::atoi(options["--port"].c_str()));
  return CLng(sent) == 1 ? EXIT_SUCCESS : EXIT_FAILURE;
}
