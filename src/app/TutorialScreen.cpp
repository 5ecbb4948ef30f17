/*
 * Reads the tours from JSON and checks them strictly, so that a mistake in the file surfaces on
 * loading as an exception naming the file and, where it lies in a step, that step. Load reads the
 * text, FromJson walks the lists, and Step builds each entry through Field.
 */
#include "app/TutorialScreen.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace SnapOpen {

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& origin, const std::string& what) {
  throw std::runtime_error(origin + ": " + what);
}

// T follows from the fallback, which is why callers pass std::string() and not "". Only a missing
// key gives the fallback; a null or a value of another type is an error.
template <class T>
T Field(const json& step, const char* key, T fallback, const std::string& origin, const std::string& where) {
  auto it = step.find(key);
  if (it == step.end()) return fallback;
  try {
    return it->get<T>();
  } catch (const json::exception&) {
    Fail(origin, where + " \"" + key + "\" has the wrong kind of value");
  }
}

TutorialScreen Step(const json& step, const std::string& origin, const std::string& where) {
  if (!step.is_object()) Fail(origin, where + " is not an object");
  // The contains check must come first: on a const json, operator[] may not be used with a missing
  // key.
  if (!step.contains("text") || !step["text"].is_string()) Fail(origin, where + " has no \"text\"");
  TutorialScreen s;
  s.text = step["text"].get<std::string>();
  s.yPos = Field(step, "yPos", 0.f, origin, where);
  s.showNext = Field(step, "showNext", false, origin, where);
  s.isHighlight = Field(step, "isHighlight", false, origin, where);
  s.control = Field(step, "control", std::string(), origin, where);
  const auto size = Field(step, "size", std::vector<float>{0.f, 0.f}, origin, where);
  if (size.size() != 2) Fail(origin, where + " \"size\" is not [width, height]");
  s.size = {size[0], size[1]};
  s.showHand = Field(step, "showHand", false, origin, where);
  s.delay = Field(step, "delay", 0.f, origin, where);
  s.actions = Field(step, "onNext", std::vector<std::string>{}, origin, where);
  // TutorialMenu finds the control by this name, so a highlight without one could never be shown.
  if (s.isHighlight && s.control.empty()) Fail(origin, where + " highlights no \"control\"");
  return s;
}

}  // namespace

TutorialScreen::Tours TutorialScreen::FromJson(const std::string& text, const std::string& origin) {
  // With exceptions turned off, bad syntax comes back as a discarded value, and the check below
  // reports it like other faults.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) Fail(origin, "not a JSON object");
  Tours tours;
  for (TutorialType type : {TutorialType::Intro, TutorialType::HatMenu}) {
    const std::string name(TutorialTypeName(type));
    auto it = doc.find(name);
    if (it == doc.end() || !it->is_array()) Fail(origin, "no \"" + name + "\" list of steps");
    auto& steps = tours[type];
    // Steps are counted from 1 in messages, so index 0 is reported as "step 1".
    for (std::size_t i = 0; i < it->size(); ++i)
      steps.push_back(Step((*it)[i], origin, name + " step " + std::to_string(i + 1)));
  }
  return tours;
}

TutorialScreen::Tours TutorialScreen::Load(const std::filesystem::path& assetsDir) {
  const std::filesystem::path path = assetsDir / kFileName;
  std::ifstream in(path);
  if (!in) Fail(path.string(), "cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  return FromJson(text.str(), path.string());
}

}  // namespace SnapOpen
