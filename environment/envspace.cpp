#include "environment/envspace.h"

#include "common/numtext.h"

namespace kestrix {

uint16_t GET_ENV_SPACE(Platform& pc, const ENVREC& env, const Options& o, ST20& envSpace,
                       uint16_t& errLevel) {
  // Below 32,768: a block has at most 32 KB, its closing zero byte in it.
  const uint16_t free = ENVFREE(pc, env);
  setUnsigned(envSpace, free);
  if (o.DO_ERRLEVEL && o.DO_ENVSPACE) errLevel = free;
  return free;
}

void GET_TOTAL_ENV_SPACE(const ENVREC& env, ST20& totalEnvSpace, uint16_t& errLevel) {
  setUnsigned(totalEnvSpace, env.ENVLEN);
  errLevel = env.ENVLEN;
}

}  // namespace kestrix
