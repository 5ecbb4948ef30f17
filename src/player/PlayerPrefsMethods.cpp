/*
 * Maps each kind of boxed value to one getter and one setter of the engine's preferences. PrefsGet
 * and PrefSet must keep the same mapping, or a value would be read back through the wrong getter.
 */
#include "player/PlayerPrefsMethods.h"

#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"

namespace SnapOpen {

namespace {
engine::Prefs& Store() { return engine::Engine::current().Service<engine::Prefs>(); }
}  // namespace

BoxedValue PlayerPrefsMethods::PrefsGet(std::string_view name, const BoxedValue& def) {
  using Kind = BoxedValue::Kind;
  // Leaves before the store is touched, so the Null and Other cases in the switch below only
  // complete it.
  if (def.kind() == Kind::Null || def.kind() == Kind::Other) return def;
  engine::Prefs& store = Store();
  if (!store.HasKey(name)) {
    // The default becomes a stored value here, so a default changed later in the code does not
    // reach a device that already holds the key.
    PrefSet(name, def);
    return def;
  }
  switch (def.kind()) {
    case Kind::Int:
      return store.GetInt(name, def.Get<int>());
    case Kind::Float:
      return store.GetFloat(name, def.Get<float>());
    case Kind::String:
      return store.GetString(name, def.Get<std::string>());
    case Kind::Bool:
      return store.GetInt(name, def.Get<bool>() ? 1 : 0) == 1;
    case Kind::Null:
    case Kind::Other:
      break;
  }
  return def;
}

void PlayerPrefsMethods::PrefSet(std::string_view name, const BoxedValue& value) {
  using Kind = BoxedValue::Kind;
  switch (value.kind()) {
    case Kind::Int:
      Store().SetInt(name, value.Get<int>());
      break;
    case Kind::Float:
      Store().SetFloat(name, value.Get<float>());
      break;
    case Kind::String:
      Store().SetString(name, value.Get<std::string>());
      break;
    case Kind::Bool:
      Store().SetInt(name, value.Get<bool>() ? 1 : 0);
      break;
    case Kind::Null:
    case Kind::Other:
      break;
  }
}

}  // namespace SnapOpen
