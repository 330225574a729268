#include "AppObjectBase.h"

#include <utility>

AppObjectBase::AppObjectBase(VersionData version) : evVersion(std::move(version)) {}
