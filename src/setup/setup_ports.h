// What the installer needs from the desktop: message boxes and a way to
// start the installed browser. The real ones live in the front end and in
// spawn_launcher.h; tests script both.
#pragma once

#include <string>

namespace zelm {

enum class BoxIcon { Information, Question, Error };
enum class BoxButtons { Ok, YesNo };

struct MessageBoxRequest {
  BoxIcon icon = BoxIcon::Information;
  BoxButtons buttons = BoxButtons::Ok;
  std::string title;  // UTF-8
  std::string text;   // UTF-8, "\n" separates lines
};

class SetupDialogs {
 public:
  virtual ~SetupDialogs() = default;
  // Shows the box and waits; true only when a Yes/No box was answered Yes.
  virtual bool Show(const MessageBoxRequest& box) = 0;
};

class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Starts `program` without arguments in `workingFolder` and does not wait
  // for it. False when it could not be started.
  virtual bool Start(const std::string& program, const std::string& workingFolder) = 0;
};

}  // namespace zelm
