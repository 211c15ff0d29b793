// The operations of the vault transfer messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(VaultTransferMsgs, Vault, CORVANE_MSGS_VAULT_TRANSFER)
