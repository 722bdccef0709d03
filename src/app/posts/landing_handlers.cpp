// Where an opened forum lands: its first new post, else the post read last, selected and shown.
#include "app/posts/postscontroller.h"

#include "posts/landing.h"
#include "storage/programfolder.h"

using namespace corvada;

void PostsController::showLandingPost() {
    if (!posts_.hasIndex()) return;  // the forum did not open: the scratch pad stays as it is
    const std::string folder = ProgramFolder(session().programFolder).forum(view.currentForumId()).path();
    const int row = landingRow(posts_, lastReadPost(folder));
    if (row < 0) return;
    showPostWithCid(posts_.at(row).cid);
}

void PostsController::rememberRead(const std::string& cid) {
    rememberLastRead(ProgramFolder(session().programFolder).forum(view.currentForumId()).path(), cid);
}
