#include "environment/envspace.h"

#include "common/numtext.h"

namespace kestrix {

uint16_t GET_ENV_SPACE(Platform& pc, const ENVREC& env, const Options& o, ST20& envSpace,
                       uint16_t& errLevel) {
  const uint16_t free = ENVFREE(pc, env);
  const int16_t num = static_cast<int16_t>(free);
  envSpace.clear();
  appendSigned(envSpace, num);
  if (o.DO_ERRLEVEL && o.DO_ENVSPACE) errLevel = static_cast<uint16_t>(num);
  return free;
}

void GET_TOTAL_ENV_SPACE(const ENVREC& env, ST20& totalEnvSpace, uint16_t& errLevel) {
  setUnsigned(totalEnvSpace, env.ENVLEN);
  errLevel = env.ENVLEN;
}

}  // namespace kestrix
