#include "detect/get.h"

#include "common/numtext.h"

// Placeholder until the detection report lands.
void GET(Runtime&, Qwik& q, const Options& o, Report& rep, uint16_t& ERRLEVEL) {
  rep.VIDEOTYPE = q.ACTIVEDISPDEV == MDAMONO ? "MDAMONO" : "CGACOLOR";
  ERRLEVEL = o.DO_VID ? (q.ACTIVEDISPDEV == MDAMONO ? 2 : 3) : 0;
  setUnsigned(rep.ROWSTR, q.CRTROWS);
  setUnsigned(rep.COLSTR, q.CRTCOLS);
}
