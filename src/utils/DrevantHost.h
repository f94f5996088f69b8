#pragma once

#include <QString>

#include <optional>

// Host rules with which the home screen tells the maker's production ERP API server apart.

// The bare host of an address in lower case: no scheme, path or port; nothing for none or blanks.
std::optional<QString> normalizeDrevantHost(const std::optional<QString> &host);
// The host is the production server's numeric address (a build setting).
bool isDrevantHostProducaoCorvenne(const std::optional<QString> &host);

enum class DrevantSyncIcon { CloudSync, Sync };
// The cloud-sync icon for the production server, the plain one otherwise.
DrevantSyncIcon drevantSyncButtonIcon(const std::optional<QString> &host);
