/*
 * Builds the description of the selected device or cable as a list of runs, each a piece of text
 * with a tag for its look. properties_text picks the record, and device_lines or cable_lines fills
 * a Lines collector in display order. Optional fields that are empty are left out, so the text
 * grows with what was filled in. info_tag_style and info_tag_name translate a tag for whoever
 * shows the runs, and the document is only read.
 */
#include "app/properties_text.h"

#include "common/numbers.h"
#include "common/theme.h"

namespace kolvera {

// Plain text leaves the switch and gets an empty colour, so it brings no colour of its own.
InfoTagStyle info_tag_style(InfoTag tag) {
  switch (tag) {
    case InfoTag::h:
      return {CHROME.ACCENT, 9, true};
    case InfoTag::m:
      return {MUTED, 9, false};
    case InfoTag::ip:
      return {"#7dd3fc", 9, false};
    case InfoTag::o:
      return {"#f4a261", 9, false};
    case InfoTag::cg:
      return {"#52b788", 9, true};
    case InfoTag::co:
      return {"#f4a261", 9, true};
    case InfoTag::plain:
      break;
  }
  return {"", 9, false};
}

std::string_view info_tag_name(InfoTag tag) {
  switch (tag) {
    case InfoTag::h:
      return "h";
    case InfoTag::m:
      return "m";
    case InfoTag::ip:
      return "ip";
    case InfoTag::o:
      return "o";
    case InfoTag::cg:
      return "cg";
    case InfoTag::co:
      return "co";
    case InfoTag::plain:
      break;
  }
  return "";
}

namespace {

class Lines {
 public:
  // Neighbouring texts of the same look are merged, so callers compare whole lines.
  void add(std::string text, InfoTag tag = InfoTag::plain) {
    // Two plain lines "a" and "b" become one run "a\nb\n"; a line with another tag starts a new
    // run.
    if (!runs_.empty() && runs_.back().tag == tag) {
      runs_.back().text += text;
    } else {
      runs_.push_back({std::move(text), tag});
    }
  }
  void line(const std::string& text, InfoTag tag = InfoTag::plain) { add(text + "\n", tag); }
  // Moves the runs out, so it has to be the last call on the collector.
  std::vector<InfoRun> take() { return std::move(runs_); }

 private:
  std::vector<InfoRun> runs_;
};

// A cable end whose device is not in the document is shown as "?" instead of failing.
std::string device_name(const Document& doc, std::int64_t id) {
  const Node* n = doc.nodes.find(id);
  return n ? n->name : "?";
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// A legacy bridge row keeps its label among the members the record does not know; a value that is not a
// text (only a hand-edited file has one) is shown in its JSON form.
std::string legacy_bridge_label(const PatchEntry& e) {
  std::string label;
  if (auto it = e.rest.extra.find("label"); it != e.rest.extra.end()) {
    if (it->is_string())
      label = it->get<std::string>();
    else if (!it->is_null())
      label = write_json(*it, JsonWriter::Style::Compact);
  }
  // A missing label, a null and an empty text all arrive here as an empty string and get the
  // default. A number such as 5 has already become the text "5".
  return label.empty() ? "Brücke" : label;
}

void patch_row(Lines& out, const PatchEntry& e) {
  if (e.is_legacy_bridge()) {
    out.line("  ⋈  " + legacy_bridge_label(e), InfoTag::o);
    return;
  }
  // Any direction other than "ankommend", an empty one included, is shown as "AB".
  const bool incoming = e.richtung == "ankommend";
  out.add(incoming ? "  AN  " : "  AB  ", incoming ? InfoTag::cg : InfoTag::co);
  std::vector<std::string> parts;
  if (!e.patchfeld.empty()) parts.push_back("PF" + e.patchfeld);
  if (!e.port.empty()) parts.push_back(e.port);
  if (!e.ziel.empty()) parts.push_back(e.ziel);
  // Only filled parts are joined. An incoming row with panel "2", port "14" and no target reads "
  // AN  PF2 / 14".
  out.line(join(parts, " / "), InfoTag::m);
}

std::string connectors_short(const Connection& c) {
  const std::string a = c.stecker_a.empty() ? "?" : c.stecker_a;
  const std::string b = c.stecker_b.empty() ? "?" : c.stecker_b;
  // Equal ends are shown once: "RJ45" on both gives "RJ45", while "RJ45" and an empty end give
  // "RJ45↔?". device_lines calls this only when at least one end is filled.
  return c.stecker_a == c.stecker_b ? a : a + "↔" + b;
}

void notes(Lines& out, const std::string& info) {
  if (!info.empty()) out.add("\nNotizen:\n" + info + "\n", InfoTag::m);
}

}  // namespace

std::vector<InfoRun> device_lines(const Document& doc, const Node& n) {
  Lines out;
  out.line(n.name, InfoTag::h);
  if (!n.haus.empty()) out.line("Haus:  " + n.haus, InfoTag::m);
  if (!n.raum.empty()) out.line("Raum:  " + n.raum, InfoTag::m);
  if (!n.ip.empty()) out.line("IP:    " + n.ip, InfoTag::ip);
  notes(out, n.info);
  if (!n.patch_entries.empty()) {
    out.add("\nPatchfeld-Belegung:\n", InfoTag::h);
    for (const PatchEntry& e : n.patch_entries) patch_row(out, e);
  }

  // Collected before anything is written, because the heading shows the count. The pointers refer
  // to the document's own records, and a cable from the device to itself is listed once.
  std::vector<const Connection*> attached;
  for (const Connection& c : doc.connections)
    if (c.src_id == n.id || c.dst_id == n.id) attached.push_back(&c);
  if (!attached.empty()) {
    out.add("\nVerbindungen (" + format_int(static_cast<std::int64_t>(attached.size())) + "):\n", InfoTag::h);
    for (const Connection* c : attached) {
      const bool outgoing = c->src_id == n.id;  // a cable to the device itself counts as leaving it
      out.line(std::string("  ") + (outgoing ? "->" : "<-") + " " +
               device_name(doc, outgoing ? c->dst_id : c->src_id));
      // The type always leads and the rest follow when filled: type "Cat6", "RJ45" on both ends
      // and 12 metres give "     Cat6 – RJ45 – 12m".
      std::vector<std::string> parts{c->cable_type};
      if (!c->stecker_a.empty() || !c->stecker_b.empty()) parts.push_back(connectors_short(*c));
      if (!c->kabel_bezeichnung.empty()) parts.push_back(c->kabel_bezeichnung);
      if (!c->meter.empty()) parts.push_back(c->meter + "m");
      out.line("     " + join(parts, " – "), InfoTag::m);
    }
  }
  return out.take();
}

std::vector<InfoRun> cable_lines(const Document& doc, const Connection& c) {
  Lines out;
  out.line("VERBINDUNG", InfoTag::h);
  out.line("Typ:    " + c.cable_type);
  // The connector line appears as soon as one end is known; the other is then shown as a dash.
  if (!c.stecker_a.empty() || !c.stecker_b.empty()) {
    out.line("Stecker:" + (c.stecker_a.empty() ? std::string("–") : c.stecker_a) + "  →  " +
                 (c.stecker_b.empty() ? std::string("–") : c.stecker_b),
             InfoTag::m);
  }
  if (!c.kabel_bezeichnung.empty()) out.line("Kabel:  " + c.kabel_bezeichnung);
  if (!c.meter.empty()) out.line("Länge:  " + c.meter + " m");
  out.line("Von:    " + device_name(doc, c.src_id));
  out.line("Nach:   " + device_name(doc, c.dst_id));
  notes(out, c.info);
  return out.take();
}

std::vector<InfoRun> properties_text(const Document& doc, std::optional<std::int64_t> node_id,
                                     std::optional<std::int64_t> conn_id) {
  // A device that is found wins over a cable. An id whose device no longer exists falls through to
  // the cable, and the result is empty when neither is found.
  if (node_id) {
    if (const Node* n = doc.nodes.find(*node_id)) return device_lines(doc, *n);
  }
  if (conn_id) {
    if (const Connection* c = doc.connections.find(*conn_id)) return cable_lines(doc, *c);
  }
  return {};
}

// True in the same cases in which properties_text returns text, so a change to the selection rule
// there has to be made here too.
bool has_described_selection(const Document& doc, std::optional<std::int64_t> node_id,
                             std::optional<std::int64_t> conn_id) {
  return (node_id && doc.nodes.contains(*node_id)) || (conn_id && doc.connections.contains(*conn_id));
}

// Drops the tags and keeps the plain text; the line breaks are already part of the runs.
std::string runs_text(const std::vector<InfoRun>& runs) {
  std::string out;
  for (const InfoRun& r : runs) out += r.text;
  return out;
}

}  // namespace kolvera
