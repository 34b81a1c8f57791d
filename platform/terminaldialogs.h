// The dialogs of a run on a terminal: the message and the choices are
// written to standard error, the choice or the text is read from standard
// input (a password without echo). End of input cancels a dialog.
#ifndef DZ_PLATFORM_TERMINALDIALOGS_H
#define DZ_PLATFORM_TERMINALDIALOGS_H

#include "platform/dialogs.h"

class DzTerminalDialogs : public DzDialogService {
public:
  // The message, then the buttons numbered from 1; the user types a
  // number or a button's text, and an empty line chooses the last button
  // (the default one).
  bool answer(const std::string &kind, const std::string &title,
              const std::string &message,
              const std::vector<std::string> &buttons,
              std::string &reply) override;
  // The question with the default answer in brackets, which an empty line
  // takes (a hidden default is not shown).
  bool ask(const std::string &kind, const std::string &title,
           const std::string &question, const std::string &initial, bool hidden,
           std::string &reply) override;
  // A path, absolute or relative to the dialog's folder ("~" is the home
  // folder), asked again until it names an existing file (open), folder
  // (folder) or a name in an existing folder (save); several files one
  // per line up to an empty line. An empty first line takes the proposed
  // path, or cancels when there is none.
  bool choosefile(const DzFileRequest &request, std::string &reply,
                  size_t &filter) override;
  bool choosecolor(const std::string &title, const std::string &initial,
                   const DzColorReader &reader, int &red, int &green,
                   int &blue) override;
  // "Page setup" with the buttons Cancel and OK.
  bool pagesetup() override;
};

#endif
