#include "server.h"

int main()
{
    gw::Server server{gw::Settings{}};
    return server.run();
}
