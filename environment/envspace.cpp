#include "environment/envspace.h"

#include "common/numtext.h"

namespace kestrix {

void GET_ENV_SPACE(Platform& pc, const ENVREC& env, const Options& o, ST20& envSpace,
                   uint16_t& errLevel) {
  int16_t num = static_cast<int16_t>(ENVFREE(pc, env));
  envSpace.clear();
  appendSigned(envSpace, num);
  if (o.DO_ERRLEVEL && o.DO_ENVSPACE) errLevel = static_cast<uint16_t>(num);
}

void GET_TOTAL_ENV_SPACE(const ENVREC& env, ST20& totalEnvSpace, uint16_t& errLevel) {
  setUnsigned(totalEnvSpace, env.ENVLEN);
  errLevel = env.ENVLEN;
}

}  // namespace kestrix
