#include "functions/statistics.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "interpreter/errorlist.h"
#include "interpreter/functionbase.h"
#include "interpreter/keywords.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/util_stats.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"

// "f(p1, p2, ...)": any number of parameters, "()" none; the "the" form
// reads the same list. The function code selects the statistic (STAT_
// codes of util_stats.h).
template <int function, uint16_t execcode>
static bool evalstat(DzRowFunction &node, DzValueHolder &ep) {
  if (!util_stat_list(node, function, node.chain, ep))
    return fn_execfail(node, execcode);
  return true;
}

namespace {

// The running statistic of one evaluation.
struct DzStatRun {
  int function;
  double mean = 0.0;
  size_t count = 0;
  double accumulator = 0.0;
  std::vector<DzSortKey> keys;  // median: grows with the numbers found

  void fold(double x) {
    util_stat_step(function, count, accumulator, x, mean, keys);
  }
};

bool isblank8(char c) { return c == ' ' || c == '\t'; }

// Folds the items of a comma list: blanks before an item are skipped,
// an empty item is 0, a comma at the very end adds no item.
bool foldlist(DzStatRun &run, DzSlice s) {
  const char *p = s.ptr;
  const char *end = s.ptr + s.len;
  while (p < end && isblank8(*p))
    p++;
  while (p < end) {
    const char *start = p;
    while (p < end && *p != ',')
      p++;
    DzSlice item(start, (uint32_t)(p - start));
    double x = 0.0;
    if (item.len != 0 && !util_text_to_real(item, x, false)) {
      // The token ends at a NUL byte, so that error lines stay text.
      const char *nul = static_cast<const char *>(
          memchr(item.ptr, 0, item.len));
      if (nul != nullptr)
        item.len = (uint32_t)(nul - item.ptr);
      Dzexecerrors.add(EE_STAT_ITEM, 0, 0, item);
      return false;
    }
    run.fold(x);
    if (p < end) {
      p++;  // the comma
      while (p < end && isblank8(*p))
        p++;
    }
  }
  return true;
}

// Folds the number of every element of an array, in table order.
bool foldarray(DzStatRun &run, DzVariable &v) {
  for (size_t i = 0; i < v.nbuckets; i++)
    for (DzArrayElement *e = v.buckets[i]; e != nullptr; e = e->next) {
      if (!DzVariable::elementtonumber(e))
        return false;
      run.fold(e->value.number);
    }
  return true;
}

bool param220(DzExpression &node) {
  Dzexecerrors.addexecerror(EE_STAT_PARAMETER, node.line, node.column);
  return false;
}

// One pass over the parameters into run.
bool runlist(DzExpression &node, DzStatRun &run, DzParameter *params,
             DzValueHolder &ep) {
  if (params == nullptr)
    return true;
  if (params->next == nullptr) {
    if (!params->eval(ep))
      return param220(node);
    if (ep.state == VS_ARRAY)
      return (ep.array != nullptr && foldarray(run, *ep.array)) ||
             param220(node);
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    return foldlist(run, ep.state == VS_NONE ? DzSlice() : ep.text);
  }
  for (DzParameter *p = params; p != nullptr; p = p->next) {
    double x;
    if (!p->eval(ep) || !util_holder_real(ep, x))
      return param220(node);
    run.fold(x);
  }
  return true;
}

}  // namespace

bool util_stat_list(DzExpression &node, int function, DzParameter *params,
                    DzValueHolder &ep) {
  DzStatRun run;
  run.function = function;
  if (function == STAT_STDDEV) {
    DzStatRun average;
    average.function = STAT_AVERAGE;
    if (!runlist(node, average, params, ep))
      return false;
    run.mean = average.count ? average.accumulator / (double)average.count : 0;
  }
  if (!runlist(node, run, params, ep))
    return false;
  double result = run.accumulator;
  if (run.count != 0) {
    switch (function) {
    case STAT_COUNT:
      result = (double)run.count;
      break;
    case STAT_AVERAGE:
      result = run.accumulator / (double)run.count;
      break;
    case STAT_MEDIAN: {
      util_sort(run.keys.data(), run.keys.size(), SORT_ASCENDING, SORT_NUMERIC);
      size_t n = run.keys.size();
      result = n % 2
                   ? run.keys[n / 2].number
                   : (run.keys[n / 2 - 1].number + run.keys[n / 2].number) / 2;
      break;
    }
    case STAT_STDDEV:
      result = std::sqrt(run.accumulator / (double)(run.count - 1));
      break;
    default:
      break;
    }
  }
  if (!std::isfinite(result))
    return false;
  ep.setnumber(result);
  return true;
}

namespace {

// {parse error, fewest, most, form, error at the token, evaluator, pure}:
// each reads its parameters only, so a chunk index may call it.
const DzFunctionDef averagedef = {
    24, 0, 0, FF_CHAIN, false, evalstat<STAT_AVERAGE, 36>, true};
const DzFunctionDef maxdef = {
    239, 0, 0, FF_CHAIN, false, evalstat<STAT_MAX, 306>, true};
const DzFunctionDef mediandef = {
    243, 0, 0, FF_CHAIN, false, evalstat<STAT_MEDIAN, 309>, true};
const DzFunctionDef mindef = {
    245, 0, 0, FF_CHAIN, false, evalstat<STAT_MIN, 316>, true};
const DzFunctionDef standarddeviationdef = {
    400, 0, 0, FF_CHAIN, false, evalstat<STAT_STDDEV, 574>, true};
const DzFunctionDef sumdef = {
    408, 0, 0, FF_CHAIN, false, evalstat<STAT_SUM, 584>, true};

const DzFunctionRow rows[] = {
    {F_AVERAGE, fn_makerow<averagedef>},
    {F_MAX, fn_makerow<maxdef>},
    {F_MEDIAN, fn_makerow<mediandef>},
    {F_MIN, fn_makerow<mindef>},
    {F_STANDARDDEVIATION, fn_makerow<standarddeviationdef>},
    {F_SUM, fn_makerow<sumdef>},
};

}  // namespace

const DzFunctionTable Dzstatisticsfunctions = {rows,
                                               sizeof rows / sizeof rows[0]};
