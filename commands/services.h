// The services the commands use and the object classes built later (groups,
// players, sound) provide. Each is an interface class whose base does
// nothing, so the command forms that need it do nothing until the
// providing module installs its instance (platform/service.h).
#ifndef DZ_COMMANDS_SERVICES_H
#define DZ_COMMANDS_SERVICES_H

#include <cstdint>
#include <string>

#include "platform/service.h"

class DzObject;
class DzStack;

// ---- Groups: editing a group, backgrounds on cards --------------------------
class DzGroupService {
public:
  virtual void startedit(DzObject *group) {}
  // Ends group editing in the stack.
  virtual void stopedit(DzStack *stack) {}
  // Takes the group off the card (it becomes a shared background).
  virtual void removebackground(DzObject *group, DzObject *card) {}
};
extern DzService<DzGroupService> Dzgroupservice;

// ---- Players, sound and recording -------------------------------------------
class DzMediaService {
public:
  virtual void playerstart(DzObject *player) {}
  virtual void playerstop(DzObject *player) {}
  virtual void audiostop() {}
  virtual void recordstop() {}
  // The sound of a visual effect: the stack's audio clip of the name, else
  // the sound file of that path as a clip of its own, played in place of
  // the sound playing. False (nothing played) when neither gives a sound.
  virtual bool playeffectsound(DzStack *stack, const std::string &name) {
    return false;
  }
  // Imports the bytes of a file of a media format (1 audio clip, 3 EPS,
  // 10 video clip) into the stack (clips) or onto the owner (a card or a
  // group): IM_NOT_MEDIA for other formats (and in the base), IM_DONE, or
  // IM_BAD_FILE when the bytes are not of the format.
  enum { IM_NOT_MEDIA, IM_DONE, IM_BAD_FILE };
  virtual int importmedia(uint16_t format, const std::string &path,
                          const std::string &bytes, DzStack *stack,
                          DzObject *owner) {
    return IM_NOT_MEDIA;
  }
};
extern DzService<DzMediaService> Dzmediaservice;

// ---- Buttons: popup menus ----------------------------------------------------
class DzPopupService {
public:
  // Makes popup the button's menu mode and, when it has a menu, opens it
  // at the pointer and tracks it until it closes. False (the base: no
  // button has a menu) when nothing opened.
  virtual bool popupmenu(DzObject *button) { return false; }
};
extern DzService<DzPopupService> Dzpopupservice;

#endif
