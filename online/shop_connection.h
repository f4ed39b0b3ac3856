#pragma once
// The web shop's connection opened afresh (the panel, the order and the
// web-user windows do so before they read, so that a connection lost
// meanwhile, or a server changed in the run directory's files, does not
// stay in use). The connect waits on the network, on a dead link for its
// whole time-out: it runs on a worker while the window thread serves its
// windows, the please-wait notice up after its delay.

namespace kasvel {

class PleaseWait;
struct Services;

// Opens shop_db afresh for the mode read now and puts it in its slot; a
// failed connect keeps the connection there (which opens itself again once
// the server answers). Within `wait`, the notice of work it is part of.
void renew_shop_connection(Services& services, PleaseWait& wait);
// The same in a wait of its own.
void renew_shop_connection(Services& services);

}  // namespace kasvel
