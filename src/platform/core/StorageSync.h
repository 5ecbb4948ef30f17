// Makes files just written last. Natively a written file already does; in the browser
// the save folder is copied to IndexedDB, so progress survives a reload.
#pragma once

namespace SnapOpen::engine {

class StorageSync {
 public:
  StorageSync() = delete;

  // Called after every completed write of a file in the data folder.
  static void AfterWrite();
};

}  // namespace SnapOpen::engine
