#include "link/XMPPManagerTesting.h"

#include "link/XMPPManager.h"

namespace {
// The manager keeps its client private and creates it only in go(). Until it offers a way to
// install one directly, reach the member through an explicit instantiation, which the language
// exempts from access checking.
struct ClientMember {
    using type = std::unique_ptr<XmppClient> XMPPManager::*;
    friend type clientMember(ClientMember);
};

template <typename Tag, typename Tag::type Member> struct ExposeMember {
    friend typename Tag::type clientMember(Tag) { return Member; }
};

template struct ExposeMember<ClientMember, &XMPPManager::m_client>;
} // namespace

void XMPPManagerTesting::installClient(XMPPManager& manager, std::unique_ptr<XmppClient> client) {
    if (client)
        client->setDelegate(&manager);
    manager.*clientMember(ClientMember{}) = std::move(client);
}
