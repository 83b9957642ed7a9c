// Stand-ins for the front end of a whole BrowserApp: the main window, the
// command bar popup, the settings popup window and the dialogs, each
// recording what the application asked of it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/browser_app.h"
#include "app/command_bar.h"
#include "app/dialogs.h"

namespace zelm::apptest {

struct FakeShellWindow : ShellWindow {
  Rect client{0, 0, 1280, 760};
  bool maximized = false, minimized = false, shown = true;
  int invalidations = 0, focusRequests = 0;
  std::vector<std::string> calls;
  std::vector<OverlayPlacement> placements;
  std::vector<std::vector<MenuItem>> menus;
  int menuChoice = 0;  // what the next menu returns

  bool Exists() const override { return true; }
  Rect ClientRect() const override { return client; }
  bool IsMaximized() const override { return maximized; }
  bool IsMinimized() const override { return minimized; }
  bool IsShown() const override { return shown; }
  bool IsFullScreen() const override { return fullScreen; }
  void SetWindowMode(WindowMode mode) override {
    modes.push_back(mode);
    fullScreen = mode == WindowMode::FullScreen;
    maximized = mode == WindowMode::Maximized;
  }
  bool fullScreen = false;
  std::vector<WindowMode> modes;
  void Invalidate() override { ++invalidations; }
  void RedrawNow() override { ++invalidations; }
  void FocusMainWindow() override { ++focusRequests; }
  void CaptureMouse() override {}
  void ReleaseMouse() override {}
  void SetCursor(CursorShape) override {}
  void Minimize() override { calls.push_back("minimize"); }
  void ToggleMaximized() override { calls.push_back("maximize"); }
  void RequestClose() override { calls.push_back("close"); }
  void ShowDropOverlay(int, const Rect&) override {}
  void OpenCommandBar(bool newTab) override { calls.push_back(newTab ? "commandbar-new" : "commandbar"); }
  void OpenSettings() override { calls.push_back("settings"); }
  void PlaceOverlays(const OverlayPlacement& placement) override { placements.push_back(placement); }
  int ShowContextMenu(const std::vector<MenuItem>& items, int, int) override {
    menus.push_back(items);
    return menuChoice;
  }
  // The in-place editor stays open until the test answers through `editDone`.
  void EditInPlace(const Rect& rect, const std::u16string& text,
                   std::function<void(const std::u16string&)> done) override {
    editRect = rect;
    editText = text;
    editDone = std::move(done);
  }
  Rect editRect;
  std::u16string editText;
  std::function<void(const std::u16string&)> editDone;
};

struct FakeCommandBarView : CommandBarView {
  bool creatable = true;
  bool created = false;
  bool shown = false;
  std::u16string text;
  std::vector<CommandBarPlacement> placements;
  std::vector<ThemePalette> palettes;

  bool Create() override { return created = creatable; }
  void ApplyPalette(const ThemePalette& palette) override { palettes.push_back(palette); }
  void Place(const CommandBarPlacement& placement) override { placements.push_back(placement); }
  void Show(const std::u16string& t) override {
    text = t;
    shown = true;
  }
  void Hide() override { shown = false; }
  void ShowMatches(const std::vector<CommandBarRow>& m, int s) override {
    matches = m;
    selected = s;
  }
  std::vector<CommandBarRow> matches;
  int selected = -1;
};

struct FakeSettingsPopupView : SettingsPopupView {
  bool creatable = true;
  int shows = 0, repaints = 0;
  bool Show() override {
    ++shows;
    return creatable;
  }
  void Repaint() override { ++repaints; }
};

// Answers as scripted; records every question.
struct FakeDialogs : Dialogs {
  std::vector<std::u16string> passwords;  // handed out in order; none left = cancel
  std::vector<std::u16string> messages, prompts, asked;
  bool answerYes = true;
  int managerOpenings = 0;

  bool AskYesNo(std::u16string_view, std::u16string_view text) override {
    asked.emplace_back(text);
    return answerYes;
  }

  void ShowMessage(std::u16string_view, std::u16string_view text, MessageIcon) override {
    messages.emplace_back(text);
  }
  // Choices: answered from `choices` in order, none left = the escape button.
  std::vector<int> choices;
  std::vector<std::u16string> choiceTexts;
  int AskChoice(std::u16string_view, std::u16string_view text, const std::vector<std::u16string>&,
                int escapeButton) override {
    choiceTexts.emplace_back(text);
    if (choices.empty()) return escapeButton;
    const int choice = choices.front();
    choices.erase(choices.begin());
    return choice;
  }
  // File choosers: answered from `chosenFiles` in order, none left = cancel.
  std::vector<std::string> chosenFiles, suggestedFiles;
  std::optional<std::string> ChooseFileToSave(std::u16string_view, const std::string& suggested) override {
    suggestedFiles.push_back(suggested);
    if (chosenFiles.empty()) return std::nullopt;
    std::string chosen = chosenFiles.front();
    chosenFiles.erase(chosenFiles.begin());
    return chosen;
  }
  bool PromptMasterPassword(bool, std::u16string_view prompt, std::u16string& password) override {
    prompts.emplace_back(prompt);
    if (passwords.empty()) return false;
    password = passwords.front();
    passwords.erase(passwords.begin());
    return true;
  }
  void ShowVaultManager(PasswordVault&) override { ++managerOpenings; }
  // Sign-in: the next answer given, none = cancel.
  std::optional<std::pair<std::u16string, std::u16string>> signIn;
  std::vector<std::u16string> signInTexts;
  bool PromptSignIn(std::u16string_view text, std::u16string& user, std::u16string& password) override {
    signInTexts.emplace_back(text);
    if (!signIn) return false;
    user = signIn->first;
    password = signIn->second;
    return true;
  }

  // Print and save: each suggestion recorded; the next answer given, none
  // cancels.
  std::vector<std::string> printSuggestions, saveSuggestions;
  std::vector<SavePageFormat> saveFormats;
  std::optional<PrintJob> printAnswer;
  std::optional<SavePageAnswer> saveAnswer;
  std::optional<SavePageAnswer> AskSavePage(const std::string& suggested, SavePageFormat format) override {
    saveSuggestions.push_back(suggested);
    saveFormats.push_back(format);
    return std::exchange(saveAnswer, std::nullopt);
  }
  // Runs while the print dialog is open, as the window's events would.
  std::function<void()> whilePrintAsked;
  std::optional<PrintJob> AskPrint(const std::string& suggested, std::u16string_view) override {
    printSuggestions.push_back(suggested);
    if (whilePrintAsked) std::exchange(whilePrintAsked, nullptr)();
    return std::exchange(printAnswer, std::nullopt);
  }

  // Page dialogs: each recorded; accepted with `pageText` typed when given.
  std::vector<PageDialogRequest> pageDialogs;
  bool acceptPage = true;
  std::optional<std::u16string> pageText;
  bool AskPage(PageDialogRequest& request) override {
    pageDialogs.push_back(request);
    if (acceptPage && pageText && request.input) request.input = pageText;
    return acceptPage;
  }
};

}  // namespace zelm::apptest
