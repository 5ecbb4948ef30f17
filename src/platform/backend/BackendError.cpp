/*
 * Keeps the details of a failed request and joins them into one line of text, leaving out the HTTP
 * status when it is 0.
 */
#include "platform/backend/BackendError.h"

namespace SnapOpen::engine {

BackendError::BackendError(Kind kind, std::string request, std::string code, std::string message, int httpStatus)
    : kind_(kind),
      request_(std::move(request)),
      code_(std::move(code)),
      message_(std::move(message)),
      httpStatus_(httpStatus) {}

std::string BackendError::Report() const {
  std::string text = request_ + " failed: " + message_ + " [" + code_;
  if (httpStatus_ != 0) text += ", HTTP " + std::to_string(httpStatus_);
  return text + "]";
}

}  // namespace SnapOpen::engine
