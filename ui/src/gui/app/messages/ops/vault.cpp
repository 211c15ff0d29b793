// The update check's and the vault operations' groups.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(UpdateCheckMsgs, UpdateCheck, CORVANE_MSGS_UPDATE_CHECK)
CV_GROUP_OPS(VaultArchiveMsgs, Vault, CORVANE_MSGS_VAULT_ARCHIVE)
CV_GROUP_OPS(VaultTransferMsgs, Vault, CORVANE_MSGS_VAULT_TRANSFER)
