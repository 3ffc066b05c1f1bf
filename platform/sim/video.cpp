// The video answers of a simulated PC, from the "video" section of its
// description. Numbers are JSON integers or hex strings ("3D4h", "0x3D4").
// A section that names a BIOS function or a port says by its absence that
// the function is missing (the call comes back with its registers as they
// went in) or that nothing answers at the port (reads FFh, writes lost).
// Other functions and sub-functions are not modelled and fail the run.
//
// "adapter" and "display" pick a preset; every other key then overrides
// the preset's value, objects merged key by key, null removing a preset
// entry (as a JSON merge patch does; a "retrace" replaces the preset's whole):
//   "adapter": "mda" | "cga" | "hgc" | "hgcplus" | "incolor" | "ega" | "vga" | "mcga"
//   "display": "color" (default) | "mono"   (for ega, vga and mcga)
//
//   "mode"          current video mode, 0040:0049 (default 3)
//   "columns"       text columns, 0040:004A (default: 40 for modes 0, 1, 4, 5,
//                   0Dh and 13h, else 80)
//   "page"          active page, 0040:0062 (default 0)
//   "cursor"        cursor shape word, 0040:0060 (default 0B0Ch in mode 7, else 0607h)
//   "crtc_base"     base port of the active CRT controller, 0040:0063
//                   (default 3B4h in mode 7, else 3D4h)
//   "ega_rows"      rows minus one, 0040:0084 (default 24 with "ega" or "dcc", else 0)
//   "ega_font_size" character height, word 0040:0085 (default 16 with "dcc",
//                   14 with "ega", else 0)
//   "ega_info"      EGA control bits, 0040:0087 (default 60h with "ega", else 0;
//                   bit 3 set: the EGA is not the active display)
//   "dcc"           INT 10h 1Ah: {"active": code, "alternate": code (default 0)}.
//                   Only AL=00h is modelled. Absent: the display combination
//                   function is missing.
//   "ega"           INT 10h 12h BL=10h: {"mono": bool, "memory": 0-3 (0 = 64K,
//                   default 3), "switches": byte (default 9), "features": byte}.
//                   Absent: no EGA BIOS. With "ega", BL=34h (cursor emulation)
//                   is answered too: AL=00h enables it (clears bit 0 of
//                   0040:0087), AL=01h disables it (sets the bit); no other
//                   BL is modelled. Every call is in SimMachine::intLog.
//   "convertible"   INT 10h 15h (PC Convertible): {"active": model word of the
//                   active display (5140h LCD, 5151h, 5153h; default 5140h),
//                   "alternate": the word returned in AX (0 none, default)}.
//                   Absent: not modelled (the program asks only on model F9h).
//   "table_3270"    INT 10h 30h (3270 PC): {"display": byte 2, "adapter": byte 4,
//                   "flags1": byte 6 (default E0h)}; only AL=00h is modelled.
//                   Absent: the function is missing (CX:DX come back as they
//                   went in).
//   "other_crtc"    a CRT controller at crtc_base XOR 60h (index port, data port
//                   + 1): {"keeps": bool (a written register value reads back;
//                   default true), "cursor_low": register 0Fh at start (default 0)}.
//                   Absent: nothing answers there (when crtc_base is 3B4h or
//                   3D4h; other bases have no other controller's ports).
//   "mda_status"    the monochrome status port 3BAh; its reads are numbered
//                   from 0. {"retrace": "none" (bit 7 stays 0, the default), or
//                   {"period": P} (bit 7 flips every P reads), or {"every": E,
//                   "count": K, "first": F (default E)} (the K reads F, F+E,
//                   F+2E, ... have bit 7 set, all others clear: exactly K reads
//                   differ from read 0),
//                   "id": bits 6 to 4 (0 HGC, 1 HGC+, 5 InColor, 7 as an MDA's
//                   unused bits read; default 0),
//                   "id_changes": [[n, id], ...]: from read n on, bits 6 to 4 read id}.
//                   Absent: the port reads FFh.
//
// INT 10h 0Fh reports mode, columns and page from the BIOS data area; INT
// 10h 00h sets a mode there (columns, page 0, cursor shape, controller base,
// and 25 rows on EGA-class BIOSes) and clears the screen unless bit 7 of AL
// is set. The text screen (bios.cpp) takes its width from "columns" and its
// height from "ega_rows": 42 gives 43 rows, 49 gives 50.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/sim/builder.h"
#include "platform/sim/describe.h"

namespace kestrix {

namespace {

using nlohmann::json;

// Segments of the tables that the video BIOS hands out.
constexpr uint16_t kTableSeg = 0xC000;
constexpr uint16_t kConvertibleTable = 0x0100;
constexpr uint16_t k3270Table = 0x0200;

using describe::checkKeys;
using describe::fail;
using describe::flagAt;
using describe::show;

constexpr describe::Numbers kNum{"3D4h", 8};

uint8_t columnsOf(uint8_t mode) {
  switch (mode & 0x7F) {
    case 0x00:
    case 0x01:
    case 0x04:
    case 0x05:
    case 0x0D:
    case 0x13: return 40;
    default: return 80;
  }
}

// The CRT controller at the other base: 32 registers behind an index port.
struct OtherCrtc {
  bool keeps = true;
  uint8_t index = 0;
  uint8_t regs[32] = {};
};

// The status port 3BAh.
struct MdaStatus {
  enum class Retrace { kNone, kPeriod, kPulses } retrace = Retrace::kNone;
  long period = 1, every = 1, count = 0, first = 1;
  uint8_t id = 0;
  std::vector<std::pair<long, uint8_t>> idChanges;  // sorted by read number
  long reads = 0;

  uint8_t read() {
    const long n = reads++;
    bool bit7 = false;
    if (retrace == Retrace::kPeriod) bit7 = (n / period) % 2 != 0;
    if (retrace == Retrace::kPulses)
      bit7 = n >= first && (n - first) % every == 0 && (n - first) / every < count;
    uint8_t bits = id;
    for (const auto& [from, value] : idChanges)
      if (n >= from) bits = value;
    return static_cast<uint8_t>((bit7 ? 0x80 : 0) | (bits << 4));
  }
};

MdaStatus parseStatus(const json& s) {
  const std::string w = "video.mda_status";
  checkKeys(s, w, {"id", "id_changes", "retrace"});
  MdaStatus st;
  st.id = static_cast<uint8_t>(kNum.at(s, "id", w, 0, 7, 0));
  if (auto it = s.find("retrace"); it != s.end()) {
    const json& r = *it;
    if (r.is_string() && r.get<std::string>() == "none") {
      st.retrace = MdaStatus::Retrace::kNone;
    } else if (r.is_object() && r.contains("period")) {
      checkKeys(r, w + ".retrace", {"period"});
      st.retrace = MdaStatus::Retrace::kPeriod;
      st.period = kNum.get(r["period"], w + ".retrace.period", 1, 1L << 30);
    } else if (r.is_object()) {
      checkKeys(r, w + ".retrace", {"count", "every", "first"});
      if (!r.contains("every") || !r.contains("count"))
        fail(w + ".retrace", "needs \"period\", or \"every\" and \"count\"");
      st.retrace = MdaStatus::Retrace::kPulses;
      st.every = kNum.get(r["every"], w + ".retrace.every", 1, 1L << 30);
      st.count = kNum.get(r["count"], w + ".retrace.count", 0, 1L << 30);
      st.first = kNum.at(r, "first", w + ".retrace", 1, 1L << 30, st.every);
    } else {
      fail(w + ".retrace", "must be \"none\" or an object");
    }
  }
  if (auto it = s.find("id_changes"); it != s.end()) {
    if (!it->is_array()) fail(w + ".id_changes", "must be an array of [read, id] pairs");
    for (const json& p : *it) {
      if (!p.is_array() || p.size() != 2)
        fail(w + ".id_changes", "each entry must be a [read, id] pair");
      long from = kNum.get(p[0], w + ".id_changes read", 0, 1L << 30);
      if (!st.idChanges.empty() && from < st.idChanges.back().first)
        fail(w + ".id_changes", "reads must be in ascending order");
      st.idChanges.emplace_back(from,
                                static_cast<uint8_t>(kNum.get(p[1], w + ".id_changes id", 0, 7)));
    }
  }
  return st;
}

// The preset of "adapter" and "display".
json preset(const json& given) {
  json v = json::object();
  auto ad = given.find("adapter");
  auto di = given.find("display");
  if (ad == given.end()) {
    if (di != given.end()) fail("video.display", "needs \"adapter\"");
    return v;
  }
  if (!ad->is_string()) fail("video.adapter", "expected a string, got " + show(*ad));
  const std::string a = ad->get<std::string>();
  bool mono = false;
  if (di != given.end()) {
    if (*di != "color" && *di != "mono")
      fail("video.display", "expected \"color\" or \"mono\", got " + show(*di));
    mono = *di == "mono";
    if (a != "ega" && a != "vga" && a != "mcga")
      fail("video.display", "only for the adapters ega, vga and mcga");
  }
  auto herc = [](int id) {
    return json{{"mode", 7}, {"mda_status", {{"retrace", {{"period", 50}}}, {"id", id}}}};
  };
  if (a == "mda") return json{{"mode", 7}, {"mda_status", {{"retrace", "none"}, {"id", 7}}}};
  if (a == "cga") return json{{"mode", 3}};
  if (a == "hgc") return herc(0);
  if (a == "hgcplus") return herc(1);
  if (a == "incolor") return herc(5);
  const json ega = {{"mono", mono}, {"memory", 3}, {"switches", mono ? 0x0B : 0x09}};
  if (a == "ega")
    return json{{"mode", mono ? 7 : 3},
                {"ega", ega},
                {"ega_rows", 24},
                {"ega_font_size", 14},
                {"ega_info", mono ? 0x62 : 0x60}};
  if (a == "vga")
    return json{
        {"mode", mono ? 7 : 3}, {"dcc", {{"active", mono ? VGAMONO : VGACOLOR}, {"alternate", 0}}},
        {"ega", ega},           {"ega_rows", 24},
        {"ega_font_size", 16},  {"ega_info", mono ? 0x62 : 0x60}};
  if (a == "mcga")
    return json{{"mode", 3},
                {"dcc", {{"active", mono ? MCGAMONO : MCGACOLOR}, {"alternate", 0}}},
                {"ega_rows", 24},
                {"ega_font_size", 16}};
  fail("video.adapter",
       "expected one of mda, cga, hgc, hgcplus, incolor, ega, vga, mcga, got " + show(*ad));
}

}  // namespace

void installVideo(SimMachine& m, const json& desc) {
  json v = json::object();
  if (auto it = desc.find("video"); it != desc.end() && !it->is_null()) {
    if (!it->is_object()) fail("video", "expected an object, got " + show(*it));
    v = preset(*it);
    json given = *it;
    given.erase("adapter");
    given.erase("display");
    v.merge_patch(given);
    // A retrace pattern replaces the preset's as a whole.
    if (given.contains("mda_status") && given["mda_status"].is_object() &&
        given["mda_status"].contains("retrace") && v.contains("mda_status"))
      v["mda_status"]["retrace"] = given["mda_status"]["retrace"];
    if (v.contains("mda_status") && v["mda_status"].is_object() &&
        v["mda_status"].contains("retrace") && v["mda_status"]["retrace"].is_null())
      v["mda_status"].erase("retrace");
  }
  const std::string w = "video";
  checkKeys(v, w,
            {"columns", "convertible", "crtc_base", "cursor", "dcc", "ega", "ega_font_size",
             "ega_info", "ega_rows", "mda_status", "mode", "other_crtc", "page", "table_3270"});

  const bool hasDcc = v.contains("dcc");
  const bool hasEga = v.contains("ega");
  const uint8_t mode = static_cast<uint8_t>(kNum.at(v, "mode", w, 0, 255, 3));
  const bool mono = (mode & 0x7F) == 7;

  // The BIOS data area.
  const uint16_t bda = Bda::kSegment;
  m.setByte(bda, Bda::kVideoMode, mode);
  m.setWord(bda, Bda::kColumns,
            static_cast<uint16_t>(kNum.at(v, "columns", w, 1, 255, columnsOf(mode))));
  m.setByte(bda, Bda::kVideoPage, static_cast<uint8_t>(kNum.at(v, "page", w, 0, 7, 0)));
  m.setWord(bda, Bda::kCursorShape,
            static_cast<uint16_t>(kNum.at(v, "cursor", w, 0, 0xFFFF, mono ? 0x0B0C : 0x0607)));
  m.setWord(bda, Bda::kCrtcBase,
            static_cast<uint16_t>(kNum.at(v, "crtc_base", w, 0, 0xFFFF, mono ? 0x3B4 : 0x3D4)));
  m.setByte(bda, Bda::kRowsLess1,
            static_cast<uint8_t>(kNum.at(v, "ega_rows", w, 0, 255, (hasEga || hasDcc) ? 24 : 0)));
  m.setWord(bda, Bda::kFontHeight,
            static_cast<uint16_t>(
                kNum.at(v, "ega_font_size", w, 0, 0xFFFF, hasDcc ? 16 : (hasEga ? 14 : 0))));
  m.setByte(bda, Bda::kEgaInfo,
            static_cast<uint8_t>(kNum.at(v, "ega_info", w, 0, 255, hasEga ? 0x60 : 0)));

  // INT 10h 0Fh: get the current mode from the data area.
  m.onInt(0x10, 0x0F, [&m](Regs& r) {
    r.al = m.byte(Bda::kSegment, Bda::kVideoMode);
    r.ah = m.byte(Bda::kSegment, Bda::kColumns);
    r.bh = m.byte(Bda::kSegment, Bda::kVideoPage);
  });

  // INT 10h 00h: set a mode.
  const bool egaClass = hasEga || hasDcc;
  m.onInt(0x10, 0x00, [&m, egaClass](Regs& r) {
    const uint8_t newMode = r.al & 0x7F;
    const bool newMono = newMode == 7;
    const uint16_t bda = Bda::kSegment;
    m.setByte(bda, Bda::kVideoMode, newMode);
    m.setWord(bda, Bda::kColumns, columnsOf(newMode));
    m.setByte(bda, Bda::kVideoPage, 0);
    m.setWord(bda, Bda::kCursorShape, newMono ? 0x0B0C : 0x0607);
    m.setWord(bda, Bda::kCrtcBase, newMono ? 0x3B4 : 0x3D4);
    if (egaClass) m.setByte(bda, Bda::kRowsLess1, 24);
    if (!(r.al & 0x80)) m.clearScreen();
  });

  if (hasDcc) {
    const json& d = v["dcc"];
    checkKeys(d, w + ".dcc", {"active", "alternate"});
    const uint8_t active = static_cast<uint8_t>(kNum.at(d, "active", w + ".dcc", 0, 255));
    const uint8_t alternate = static_cast<uint8_t>(kNum.at(d, "alternate", w + ".dcc", 0, 255, 0));
    m.onInt(0x10, 0x1A, [active, alternate](Regs& r) {
      if (r.al != 0x00) SimMachine::notModelled(0x10, r);
      r.al = 0x1A;
      r.bl = active;
      r.bh = alternate;
    });
  } else {
    m.leaveUnanswered(0x10, 0x1A);
  }

  if (hasEga) {
    const json& e = v["ega"];
    const std::string we = w + ".ega";
    checkKeys(e, we, {"features", "memory", "mono", "switches"});
    const bool egaMono = flagAt(e, "mono", we, false);
    const uint8_t memory = static_cast<uint8_t>(kNum.at(e, "memory", we, 0, 3, 3));
    const uint8_t switches = static_cast<uint8_t>(kNum.at(e, "switches", we, 0, 255, 9));
    const uint8_t features = static_cast<uint8_t>(kNum.at(e, "features", we, 0, 255, 0));
    m.onInt(0x10, 0x12, [&m, egaMono, memory, switches, features](Regs& r) {
      if (r.bl == 0x10) {
        r.bh = egaMono ? 1 : 0;
        r.bl = memory;
        r.ch = features;
        r.cl = switches;
      } else if (r.bl == 0x34 && r.al <= 1) {
        const uint8_t info = m.byte(Bda::kSegment, Bda::kEgaInfo);
        const uint8_t off = Bda::kEgaNoCursorEmulation;
        m.setByte(Bda::kSegment, Bda::kEgaInfo,
                  static_cast<uint8_t>(r.al ? (info | off) : (info & ~off)));
        r.al = 0x12;
      } else {
        SimMachine::notModelled(0x10, r);
      }
    });
  } else {
    m.leaveUnanswered(0x10, 0x12);  // no EGA BIOS
  }

  if (auto it = v.find("convertible"); it != v.end()) {
    const std::string wc = w + ".convertible";
    checkKeys(*it, wc, {"active", "alternate"});
    const uint16_t active = static_cast<uint16_t>(kNum.at(*it, "active", wc, 0, 0xFFFF, 0x5140));
    const uint16_t alternate = static_cast<uint16_t>(kNum.at(*it, "alternate", wc, 0, 0xFFFF, 0));
    // The active display's parameter table: model number, then pels per
    // metre, pel counts and pel sizes as the Convertible's BIOS lists them.
    uint16_t table[7] = {active, 0, 0, 0, 0, 0, 0};
    if (active == 0x5140) {
      const uint16_t lcd[7] = {0x5140, 0x08E1, 0x0987, 0x00C8, 0x0280, 0x0000, 0x0000};
      std::copy(lcd, lcd + 7, table);
    } else if (active == 0x5153) {
      const uint16_t cga[7] = {0x5153, 0x0498, 0x0A15, 0x00C8, 0x0280, 0x0000, 0x0000};
      std::copy(cga, cga + 7, table);
    }
    for (int i = 0; i < 7; ++i)
      m.setWord(kTableSeg, static_cast<uint16_t>(kConvertibleTable + 2 * i), table[i]);
    m.onInt(0x10, 0x15, [alternate](Regs& r) {
      r.ax = alternate;
      r.es = kTableSeg;
      r.di = kConvertibleTable;
    });
  }

  if (auto it = v.find("table_3270"); it != v.end()) {
    const std::string wt = w + ".table_3270";
    checkKeys(*it, wt, {"adapter", "display", "flags1"});
    const uint8_t display = static_cast<uint8_t>(kNum.at(*it, "display", wt, 0, 255));
    for (int i = 0; i < 20; ++i) m.setByte(kTableSeg, static_cast<uint16_t>(k3270Table + i), 0);
    m.setByte(kTableSeg, k3270Table + 0, 4);  // aspect ratio 4:3
    m.setByte(kTableSeg, k3270Table + 1, 3);
    m.setByte(kTableSeg, k3270Table + Video3270::kDisplay, display);
    m.setByte(kTableSeg, k3270Table + 4,
              static_cast<uint8_t>(kNum.at(*it, "adapter", wt, 0, 255, 0)));
    m.setByte(kTableSeg, k3270Table + Video3270::kFlags,
              static_cast<uint8_t>(kNum.at(*it, "flags1", wt, 0, 255, 0xE0)));
    m.onInt(0x10, 0x30, [](Regs& r) {
      if (r.al != 0x00) SimMachine::notModelled(0x10, r);
      r.cx = kTableSeg;
      r.dx = k3270Table;
    });
  } else {
    m.leaveUnanswered(0x10, 0x30);
  }

  if (auto it = v.find("other_crtc"); it != v.end()) {
    const std::string wo = w + ".other_crtc";
    checkKeys(*it, wo, {"cursor_low", "keeps"});
    auto crtc = std::make_shared<OtherCrtc>();
    crtc->keeps = flagAt(*it, "keeps", wo, true);
    crtc->regs[0x0F] = static_cast<uint8_t>(kNum.at(*it, "cursor_low", wo, 0, 255, 0));
    const uint16_t index = static_cast<uint16_t>(m.word(Bda::kSegment, Bda::kCrtcBase) ^ 0x60);
    m.ports[index] = SimMachine::Port{[crtc] { return crtc->index; },
                                      [crtc](uint8_t x) { crtc->index = x & 0x1F; }};
    m.ports[static_cast<uint16_t>(index + 1)] =
        SimMachine::Port{[crtc] { return crtc->regs[crtc->index]; },
                         [crtc](uint8_t x) {
                           if (crtc->keeps) crtc->regs[crtc->index] = x;
                         }};
  } else if (const uint16_t base = m.word(Bda::kSegment, Bda::kCrtcBase);
             base == 0x3B4 || base == 0x3D4) {
    const uint16_t index = static_cast<uint16_t>(base ^ 0x60);
    m.ports[index] = SimMachine::openBus();
    m.ports[static_cast<uint16_t>(index + 1)] = SimMachine::openBus();
  }

  if (auto it = v.find("mda_status"); it != v.end()) {
    auto st = std::make_shared<MdaStatus>(parseStatus(*it));
    m.ports[0x3BA] = SimMachine::Port{[st] { return st->read(); }, [](uint8_t) {}};
  } else {
    m.ports[0x3BA] = SimMachine::openBus();
  }
}

}  // namespace kestrix
