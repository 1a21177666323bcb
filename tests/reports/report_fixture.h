#pragma once
// Small projects for the list tests: devices by name, cables as (source, target, type, length, ...).
#include <string>
#include <vector>

#include "model/document.h"

namespace kolvera::testing_reports {

struct CableSpec {
  std::int64_t src, dst;
  std::string type, meter, label = {}, a = {}, b = {}, info = {};
};

inline Document project(const std::vector<std::string>& devices, const std::vector<CableSpec>& cables) {
  Document doc;
  for (const std::string& name : devices) doc.add_node(0, 0, name);
  for (const CableSpec& s : cables) {
    Connection& c = doc.add_connection(s.src, s.dst);
    c.cable_type = s.type;
    c.meter = s.meter;
    c.kabel_bezeichnung = s.label;
    c.stecker_a = s.a;
    c.stecker_b = s.b;
    c.info = s.info;
  }
  return doc;
}

}  // namespace kolvera::testing_reports
