/* An external package for the tests: commands and functions that show the
   calling conventions and reach the engine through its callbacks. Built
   twice: as "dztest", and with SECOND as "other", whose xecho must never
   be the one called. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/externals.h"

static const DzXCallback *engine;
static DzXRelease enginefree;

static char *copy(const char *s) {
  char *t = malloc(strlen(s) + 1);
  strcpy(t, s);
  return t;
}

static DzXTextCallback text(int slot) { return (DzXTextCallback)engine[slot]; }

/* xecho a, b ...: the arguments joined by "," (a command) */
static void xecho(char **args, int n, char **result, int32_t *pass,
                  int32_t *error) {
  char buf[1024] = "";
  for (int i = 0; i < n; i++) {
    if (i > 0)
      strcat(buf, ",");
    strncat(buf, args[i], 100);
  }
  *result = copy(buf);
  *pass = 0;
  *error = 0;
}

/* xecho(a, ...) as a function: the count and the first */
static void fecho(char **args, int n, char **result, int32_t *pass,
                  int32_t *error) {
  char buf[200];
  snprintf(buf, sizeof buf, "F%d:%s", n, n > 0 ? args[0] : "");
  *result = copy(buf);
  *pass = 0;
  *error = 0;
}

static void xpass(char **args, int n, char **result, int32_t *pass,
                  int32_t *error) {
  *result = copy("passed on");
  *pass = 1;
  *error = 0;
}

static void xfail(char **args, int n, char **result, int32_t *pass,
                  int32_t *error) {
  *result = copy("xfail went wrong");
  *pass = 0;
  *error = 1;
}

static void reply(char **result, char *value, int32_t code) {
  char buf[1024];
  snprintf(buf, sizeof buf, "%d:%s", code, value != NULL ? value : "none");
  if (value != NULL)
    enginefree(value);
  *result = copy(buf);
}

/* xcall(slot, a, b): a text callback; "code:value" */
static void xcall(char **args, int n, char **result, int32_t *pass,
                  int32_t *error) {
  int32_t code = -1;
  char *value = NULL;
  if (n >= 1)
    value = text(atoi(args[0]))(n > 1 ? args[1] : "", n > 2 ? args[2] : "",
                                n > 3 ? args[3] : "", &code);
  reply(result, value, code);
  *pass = 0;
  *error = 0;
}

/* xvarex(name, key): the extended read; "code:bytes" */
static void xvarex(char **args, int n, char **result, int32_t *pass,
                   int32_t *error) {
  DzXValue v = {NULL, 0};
  int32_t code = -1;
  ((DzXValueCallback)engine[EXT_GETVARIABLEEX])(args[0], n > 1 ? args[1] : "",
                                                &v, &code);
  char buf[300];
  snprintf(buf, sizeof buf, "%d:%.*s", code, v.length > 200 ? 200 : v.length,
           v.data != NULL ? v.data : "");
  *result = copy(buf);
  *pass = 0;
  *error = 0;
}

/* xsetvarex name, key, value (bytes with a NUL in the middle: "a\0b") */
static void xsetvarex(char **args, int n, char **result, int32_t *pass,
                      int32_t *error) {
  DzXValue v = {"a\0b", 3};
  int32_t code = -1;
  ((DzXValueCallback)engine[EXT_SETVARIABLEEX])(args[0], n > 1 ? args[1] : "",
                                                &v, &code);
  reply(result, NULL, code);
  *pass = 0;
  *error = 0;
}

static int bykey(const void *a, const void *b) {
  return strcmp(*(char *const *)a, *(char *const *)b);
}

/* xgetarray(name): "count|key=value ..." sorted by key */
static void xgetarray(char **args, int n, char **result, int32_t *pass,
                      int32_t *error) {
  DzXArrayCallback get = (DzXArrayCallback)engine[EXT_GETARRAY];
  DzXArray a = {0, NULL, NULL};
  int32_t code = -1;
  get(args[0], "", &a, &code);
  char buf[1024];
  int len = snprintf(buf, sizeof buf, "%d|", a.count);
  int count = a.count;
  if (count > 0 && count < 50) {
    DzXValue values[50];
    char *keys[50];
    a.values = values;
    a.keys = keys;
    get(args[0], "", &a, &code);
    char *pairs[50];
    for (int i = 0; i < a.count; i++) {
      pairs[i] = malloc(300);
      snprintf(pairs[i], 300, "%s=%.*s", keys[i], values[i].length,
               values[i].data);
    }
    qsort(pairs, (size_t)a.count, sizeof pairs[0], bykey);
    for (int i = 0; i < a.count; i++) {
      len += snprintf(buf + len, sizeof buf - (size_t)len, " %s", pairs[i]);
      free(pairs[i]);
    }
  }
  *result = copy(buf);
  *pass = 0;
  *error = 0;
}

/* xsetarray name: three values without keys */
static void xsetarray(char **args, int n, char **result, int32_t *pass,
                      int32_t *error) {
  DzXValue values[3] = {{"one", 3}, {"two", 3}, {"three", 5}};
  DzXArray a = {3, values, NULL};
  int32_t code = -1;
  ((DzXArrayCallback)engine[EXT_SETARRAY])(args[0], "", &a, &code);
  reply(result, NULL, code);
  *pass = 0;
  *error = 0;
}

/* xnull(slot): a text callback given no place for its result code */
static void xnull(char **args, int n, char **result, int32_t *pass,
                  int32_t *error) {
  char *value = text(atoi(args[0]))("1", "true", "x", NULL);
  reply(result, value, -1);
  *pass = 0;
  *error = 0;
}

/* xloads(): how often this copy of the library was given the table */
static int loads;
static void xloads(char **args, int n, char **result, int32_t *pass,
                   int32_t *error) {
  char buf[20];
  snprintf(buf, sizeof buf, "%d", loads);
  *result = copy(buf);
  *pass = 0;
  *error = 0;
}

static int idles;

/* the idle function: three turns, then it reports and unregisters */
static void onidle(void) {
  int32_t code = -1;
  if (++idles < 3)
    return;
  text(EXT_SENDCARDMESSAGE)("put \"idle 3\"", "", "", &code);
  ((DzXSetIdleFunc)engine[EXT_SETIDLEFUNC])(NULL);
}

/* xidle: registers the idle function at a short rate */
static void xidle(char **args, int n, char **result, int32_t *pass,
                  int32_t *error) {
  ((DzXSetIdleRate)engine[EXT_SETIDLERATE])(10);
  ((DzXSetIdleFunc)engine[EXT_SETIDLEFUNC])(onidle);
  *result = NULL;
  *pass = 0;
  *error = 0;
}

static DzXEntry table[] = {
#ifndef SECOND
    {"xecho", "C", NULL, xecho, NULL},
    {"xecho", "F", NULL, fecho, NULL},
    {"xpass", "C", NULL, xpass, NULL},
    {"xfail", "C", NULL, xfail, NULL},
    {"xcall", "F", NULL, xcall, NULL},
    {"xvarex", "F", NULL, xvarex, NULL},
    {"xsetvarex", "C", NULL, xsetvarex, NULL},
    {"xgetarray", "F", NULL, xgetarray, NULL},
    {"xsetarray", "C", NULL, xsetarray, NULL},
    {"xlower", "c", NULL, xecho, NULL},
    {"xidle", "C", NULL, xidle, NULL},
    {"xnull", "F", NULL, xnull, NULL},
    {"xloads", "F", NULL, xloads, NULL},
#else
    {"xecho", "C", NULL, xfail, NULL},
    {"xsecond", "C", NULL, xecho, NULL},
#endif
    {"", "", NULL, NULL, NULL},
};

void getXtable(const DzXCallback *callbacks, DzXRelease release,
               const char **name, DzXEntry **entries, DzXRelease *ownrelease) {
  engine = callbacks;
  enginefree = release;
  loads++;
#ifndef SECOND
  *name = "dztest";
#else
  *name = "other";
#endif
  *entries = table;
  *ownrelease = free;
}
