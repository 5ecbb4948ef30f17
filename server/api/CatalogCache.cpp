/*
 * Returns a shared parsed catalogue, parsing again only when the transaction sees another revision
 * than the cached one.
 */
#include "api/CatalogCache.h"

#include "api/ApiError.h"

namespace SnapOpen::server {

std::shared_ptr<const Catalog> CatalogCache::Get(StoreTransaction& tx) {
  const auto revision = tx.CatalogRevision();
  if (!revision)
    throw ApiError(503, "catalog_missing", "the server has no catalogue; load one with snapopen-server admin catalog load");
  {
    std::lock_guard lock(mutex_);
    if (*revision == revision_) return catalog_;
  }
  auto record = tx.Catalog();
  auto parsed = std::make_shared<const Catalog>(Catalog::Parse(record->document));
  // Parsing ran without the lock, so calls may overlap; the comparison keeps an older revision
  // from replacing a newer one.
  std::lock_guard lock(mutex_);
  if (record->revision > revision_) {
    revision_ = record->revision;
    catalog_ = parsed;
  }
  return parsed;
}

}  // namespace SnapOpen::server
