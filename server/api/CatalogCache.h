// The parsed catalogue, re-read only when its revision in the store changes (an admin
// may load a new one while the server runs).
#pragma once

#include <memory>
#include <mutex>

#include "api/Catalog.h"
#include "store/StoreTransaction.h"

namespace SnapOpen::server {

class CatalogCache {
 public:
  // 503 when the store holds no catalogue.
  std::shared_ptr<const Catalog> Get(StoreTransaction& tx);

 private:
  std::mutex mutex_;
  std::int64_t revision_ = -1;
  std::shared_ptr<const Catalog> catalog_;
};

}  // namespace SnapOpen::server
