// An object with the same identity (`viewId`) on every client of a room, through
// which remote calls by name travel: `Rpc` runs the call here at once and sends it to
// every other client of the room, where it runs when it arrives. Handlers are told
// the sender's actor number as the server stamped it.
//
//   view.RegisterRpc("PlayerLose", [this](int loser, int sender) { ... });
//   view.Rpc("PlayerLose", myActorNumber);
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/rooms/RoomCallbackReceiver.h"

namespace SnapOpen::engine {

class NetworkedView : public RoomCallbackReceiver {
 public:
  using Handler = std::function<void(int argument, int sender)>;

  int viewId = 1;

  void RegisterRpc(const std::string& name, Handler handler);
  void Rpc(const std::string& name, int argument);

  void OnRpc(int view, const std::string& name, const nlohmann::json& args, int sender) override;

 private:
  std::map<std::string, Handler> handlers_;
};

}  // namespace SnapOpen::engine
