// The operations of the vault archive messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(VaultArchiveMsgs, Vault, CORVANE_MSGS_VAULT_ARCHIVE)
