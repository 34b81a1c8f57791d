// The platform's own dialogs, which stand in for the system dialogs of a
// Mac: the message and question dialogs that ask and answer fall back on
// when the application supplies no dialog stack, and the file, folder,
// colour and page-setup dialogs. Which dialog a run gets depends on where
// it runs: with standard input and standard error on a terminal, a prompt
// on the terminal (DzTerminalDialogs); otherwise the windowed dialogs of
// the display (the slot Dzwindowdialogservice, which the display that
// shows windows fills); with neither, the inert base, which answers at
// once as if the user had cancelled.
//
// All texts, in and out, are the engine's own (Mac OS Roman).
#ifndef DZ_PLATFORM_DIALOGS_H
#define DZ_PLATFORM_DIALOGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/service.h"

class DzValueHolder;

// Flags of the file dialogs.
enum : uint32_t {
  DLG_SHEET = 1,     // shown as a sheet on the stack's window
  DLG_MULTIPLE = 2,  // several files may be chosen
  DLG_LABELS = 4,    // the filters have labels: the chosen one is answered
  DLG_SAVE = 8,      // a save dialog
  DLG_FOLDER = 16,   // a folder is chosen
};

// One named filter of a file dialog: "*" in a list matches everything.
struct DzFileFilter {
  std::string label;
  std::vector<std::string> extensions;
  std::vector<std::string> types;  // four-character file types
};

// A text cut at a separator: every separator outside double quotes (when
// quotes counts) ends a piece; a trailing separator gives no empty last
// piece; with quotes, a piece that begins with a double quote loses its
// first and last character.
std::vector<std::string> dlg_splitstring(const std::string &text, char sep,
                                         bool quotes);
// A filter text of a script: a label, "|", the extensions, "|", the types,
// the lists separated by ","; a label alone matches everything.
DzFileFilter dlg_parsefilter(const std::string &text);
// Whether a filter shows the file: by the text after the last "." of its
// name against each extension (compared over the extension's own length,
// without regard to case), then by the file type, which this system does
// not keep (only "*" matches it).
bool dlg_filtershows(const DzFileFilter &filter, const std::string &path);

// What a file, files, save or folder dialog is asked.
struct DzFileRequest {
  std::string title;
  std::string prompt;
  std::string initialpath;  // a folder, a file, or (save) the proposed file
  std::vector<DzFileFilter> filters;
  uint32_t flags = 0;
};

// Turns a colour text typed by the user into red, green and blue; the
// caller knows the colour names. The base takes three numbers from 0 to
// 255 separated by commas.
class DzColorReader {
public:
  virtual bool read(const std::string &text, int &red, int &green,
                    int &blue) const;
};

// A provider of the dialogs. The base is what a run with neither a
// terminal nor a window gets: every dialog is cancelled at once.
class DzDialogService {
public:
  // The message dialog: the message and one button per text ("OK" when
  // there is none); reply is the text of the button chosen. False when
  // cancelled.
  virtual bool answer(const std::string &kind, const std::string &title,
                      const std::string &message,
                      const std::vector<std::string> &buttons,
                      std::string &reply) {
    return false;
  }
  // The question dialog: reply is the text the user gave (the default
  // answer offered first); hidden does not show what is typed. False when
  // cancelled.
  virtual bool ask(const std::string &kind, const std::string &title,
                   const std::string &question, const std::string &initial,
                   bool hidden, std::string &reply) {
    return false;
  }
  // A file, files, save or folder dialog: reply is the path (several
  // separated by line feeds) and filter the index of the filter the
  // chosen file matches. False when cancelled.
  virtual bool choosefile(const DzFileRequest &request, std::string &reply,
                          size_t &filter) {
    return false;
  }
  // The colour dialog: red, green and blue from 0 to 255. False when
  // cancelled.
  virtual bool choosecolor(const std::string &title, const std::string &initial,
                           const DzColorReader &reader, int &red, int &green,
                           int &blue) {
    return false;
  }
  // The page setup dialog: true when the user accepted it.
  virtual bool pagesetup() { return false; }
};
// The windowed dialogs: the display that shows windows installs its
// provider here; until then a run without a terminal gets the base.
extern DzService<DzDialogService> Dzwindowdialogservice;

// The provider of this run: the terminal's when standard input and
// standard error are terminals, else the windowed one.
DzDialogService &dlg_provider();

// The dialogs as the commands call them. Each puts its answer into the
// holder (empty when cancelled). The message and question dialogs answer
// false when cancelled and leave the result to the caller. The colour and page-setup dialogs put
// "Cancel" into the result themselves when cancelled, as the folder dialog
// does; the file dialogs leave an empty answer to the caller.
bool dlg_answermessage(DzValueHolder &ep, const std::string &kind,
                       const std::string &title, const std::string &message,
                       const std::vector<std::string> &buttons);
bool dlg_askquestion(DzValueHolder &ep, const std::string &kind,
                     const std::string &title, const std::string &question,
                     const std::string &initial, bool hidden);
// The open dialog with one unlabelled filter made of the file types run
// together (four characters each; fewer than four: no filter).
void dlg_answerfile(DzValueHolder &ep, const std::string &title,
                    const std::string &prompt, const std::string &types,
                    const std::string &path, uint32_t flags);
// The open dialog with named filters (one filter text each).
void dlg_answerfilewithtypes(DzValueHolder &ep, const std::string &title,
                             const std::string &prompt,
                             const std::vector<std::string> &filters,
                             const std::string &path, uint32_t flags);
void dlg_askfile(DzValueHolder &ep, const std::string &title,
                 const std::string &prompt, const std::string &types,
                 const std::string &path, uint32_t flags);
void dlg_askfilewithtypes(DzValueHolder &ep, const std::string &title,
                          const std::string &prompt,
                          const std::vector<std::string> &filters,
                          const std::string &path, uint32_t flags);
void dlg_answerfolder(DzValueHolder &ep, const std::string &title,
                      const std::string &prompt, const std::string &path,
                      uint32_t flags);
// "%d,%d,%d" of the colour chosen, the result emptied; cancelled: an empty
// holder and "Cancel".
void dlg_answercolor(DzValueHolder &ep, const std::string &title,
                     const std::string &initial, const DzColorReader &reader);
// The holder is left alone; "Cancel" in the result when cancelled, else
// the result is emptied.
void dlg_answerprinter(DzValueHolder &ep, bool sheet);

#endif
