<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>AppDialogs</name>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackgroundWork</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Corvada</name>
    <message>
        <source>%1, posted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh the open forum&apos;s posts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the search window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Corvada</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the documentation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download the post in focus (Enter in the posts list too)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publish the draft (&quot;Post!&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the posts with the selected tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore the post in view, or stop ignoring it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the open forum for offline reading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export the open forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark all posts of the open forum as read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the search text box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the next new post in the posts list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the previous new post in the posts list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page down the post in view; at its end, show the next new post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the menu of the list in focus, as a right click does (the Menu key too)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the next tab, wherever the focus is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the previous tab, wherever the focus is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the draft named in the title box in the composer (a new post when the box is empty)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Underline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bulleted list, or back to plain paragraphs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Numbered list, or back to plain paragraphs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the paragraphs in as a quotation, or back out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make the selection a link (asks for the address)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert a picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the draft in the external editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock: close the private files until the key is given again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reply to the post in view (quoting the text selected in it)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reply to the post in view quoting the selection, else its first paragraph</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CorvadaApplication</name>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Credentials</name>
    <message>
        <source>Possibly credentials given was wrong</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Credentials are not formatted correctly</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DateText</name>
    <message>
        <source>just now</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) ago</source>
        <translation>
            <numerusform>%n minute ago</numerusform>
            <numerusform>%n minutes ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s) ago</source>
        <translation>
            <numerusform>%n hour ago</numerusform>
            <numerusform>%n hours ago</numerusform>
        </translation>
    </message>
    <message>
        <source>yesterday</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) ago</source>
        <translation>
            <numerusform>%n day ago</numerusform>
            <numerusform>%n days ago</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DraftsController</name>
    <message>
        <source>This draft does not look like it was put to use, 
are you sure you want to delete it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is a personal note, 
are you sure you want to delete it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete an unused draft/note?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The external editor could not be started:
%1
Set the editor program in corvada.ini, section [EXTERNALAPPS], key WordPad.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post title cannot be blank</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for data from external application!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle between Posts and Drafts
Right click when on &quot;Posts&quot; to toggle
those posts which has selected tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Posts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drafts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 (%n new)</source>
        <translation>
            <numerusform>%1 (%n new)</numerusform>
            <numerusform>%1 (%n new)</numerusform>
        </translation>
    </message>
    <message>
        <source>Scratch pad mode. Select a forum from the &apos;Forum tab&apos; for actual work</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title of a draft 
(not associated with any forum)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title of a post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title of a post in this forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title of a draft in this forum</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditorCopy</name>
    <message>
        <source>The draft could not be handed to the editor through &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no private scratch folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no file can be made there</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExportForum</name>
    <message>
        <source>The export writes this forum&apos;s downloaded posts unsealed: each post as its RTF document and as an HTML page with its pictures, an index page and one PDF of the whole forum, with every post&apos;s title, author, date and tags in plain text. Anyone who can read the chosen folder can read them. The exported files are not protected by your local key, as the files Corvada keeps are: they stay readable until you delete them. Posts not downloaded on this computer are left out; the forum passphrase, your credentials and the sealed files are never written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export writes this forum&apos;s downloaded posts unsealed: each post as its RTF document and as an HTML page with its pictures, an index page, with every post&apos;s title, author, date and tags in plain text. Anyone who can read the chosen folder can read them. The exported files are not protected by your local key, as the files Corvada keeps are: they stay readable until you delete them. Posts not downloaded on this computer are left out; the forum passphrase, your credentials and the sealed files are never written.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FailureMessage</name>
    <message>
        <source>Corvada could not reach %1. Check that this computer is online (and any proxy it needs), then try again in a while; if it keeps failing, the service may be down.

%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ForumListDelegate</name>
    <message>
        <source>%1 new</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not refreshed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ForumsController</name>
    <message>
        <source>Current balance: %1 Quibs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorry, Quib Code was wrong! 
Now the browser will open our Payment gateway. 
You can purchase Quibs the there and 
then enter the Quib Code here. Thank you</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forum ID has to be alphanumeric; between 12 to 25 chars. Spaces and special characters are not allowed. Camelcase is fine. Please also note: a valid Quib Code is needed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Both UPI fields should be have same value. Even if empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the forum service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success. The forum is now created!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please try again
Internet timed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetching the minimum joining fee</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not refresh this forum: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This does NOT look like a proper forum folder.
Possibly a folder was wrongly created under
the &apos;forums &apos; sub-folder in the &apos;data&apos; folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetching the forum&apos;s description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorry, Internet error: %1 Hopefully, you can try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorry, such a forum is not available
Or currently Internet access to it is flaky
You can try again. If error persists please
email us at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forum ID has to be specified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorry, description for this forum was not found
or there was a temporary Internet error. Please try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorry, possibly this forum ID is wrong
Could not get the description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forum ID cannot be empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A directory by this forum name already exists:

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forum ID is incorrectly formatted
Also please note: Quib Code cannot be empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Congrats! You have now joined the forum!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the service sent no description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The description of this forum is not on this computer yet, and it could not be fetched now (%1). It is fetched again when the forum is opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the credential texts to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The credential texts were not saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The credential texts of %1 are saved:
%2 for members who may post,
%3 for readers.

They are not protected by the local key: give each only to its member.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KeepForum</name>
    <message>
        <source>The forum&apos;s index has not been fetched yet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KeepOffline</name>
    <message>
        <source>Keeping the forum for offline reading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the forum&apos;s index...</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n post(s) kept</source>
        <translation>
            <numerusform>%1 of %n post kept</numerusform>
            <numerusform>%1 of %n posts kept</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 downloaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n post(s) are kept for offline reading</source>
        <translation>
            <numerusform>%1 of %n post are kept for offline reading</numerusform>
            <numerusform>%1 of %n posts are kept for offline reading</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1, %n skipped for an ignore mark</source>
        <translation>
            <numerusform>%1, %n skipped for an ignore mark</numerusform>
            <numerusform>%1, %n skipped for an ignore mark</numerusform>
        </translation>
    </message>
    <message>
        <source>Stopped. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloaded now: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloaded now: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already there: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not kept (%1):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keeping the forum again continues from here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The forum cannot be kept for offline reading: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n post(s) could not be written on this computer. The first failed with: %1</source>
        <translation>
            <numerusform>%n post could not be written on this computer. It failed with: %1</numerusform>
            <numerusform>%n posts could not be written on this computer. The first failed with: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Make room on the disk (or check that the program&apos;s folder can be written), then keep the forum again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n post(s): %1</source>
        <translation>
            <numerusform>%n post: %1</numerusform>
            <numerusform>%n posts: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyWindows</name>
    <message>
        <source>The key file data/localkey.txt is missing.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetworkPath</name>
    <message>
        <source>Network: through the proxy %1 (host names resolved by the proxy)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network: through the proxy %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, except %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network: through the proxy of the environment (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network: direct connections</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OwnReplies</name>
    <message numerus="yes">
        <source>%n reply(s) to your post ‘%1’</source>
        <translation>
            <numerusform>%n reply to your post ‘%1’</numerusform>
            <numerusform>%n replies to your post ‘%1’</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PostKeeping</name>
    <message>
        <source>The forum&apos;s passphrase could not be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service did not confirm membership of the forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A scratch file could not be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The post could not be unsealed with the forum&apos;s passphrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download was cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The index names no valid content id for this post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The post could not be moved into the downloaded folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PostRequests</name>
    <message numerus="yes">
        <source>This forum has %n member(s); posting opens at %1.

</source>
        <translation>
            <numerusform>This forum has %n member; posting opens at %1.

</numerusform>
            <numerusform>This forum has %n members; posting opens at %1.

</numerusform>
        </translation>
    </message>
    <message>
        <source>Permission was not given for next step
Contact %1 if this error persists for no reason

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Currently there are not enough members in this forum
Posting is allowed ONLY after the forum has at
least the minimum members mentioned in our documentation

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are only a viewer
Viewers cannot post anything into this forum

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The forum is paused as setup amount 
has not yet been met.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are not enough Quibs currently
available in this forum for posting.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is a system error
Please inform us. Contact %1

</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PostsController</name>
    <message>
        <source>Downloading the post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Served by %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Passed over %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File already available locally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is already on your disk
Downloading again will overwrite it

It will be surprising if you got anything different as the IPFS cloud is quite immutable (i.e always the same)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please wait... downloading from IPFS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This post cannot be downloaded: the index lists it with an invalid content id

[%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This post cannot be downloaded: its content id cannot be checked

[%1]
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorry. User does not seem to be part of the forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There has been a glitch in the IPFS fabric!
If the error persists, please contact %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorry, the RTF file could not be found
Maybe there is a temporary Internet glitch?

Check: [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the forum service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a forum first: the export writes the downloaded posts of the open forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1

Choose the folder next. Go on?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also write one PDF of the whole forum?

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export did not complete: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Exported %n post(s) to %1
Open index.html there.</source>
        <translation>
            <numerusform>Exported %n post to %1
Open index.html there.</numerusform>
            <numerusform>Exported %n posts to %1
Open index.html there.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n post(s) of the forum are not downloaded on this computer and were left out.</source>
        <translation>
            <numerusform>%n post of the forum is not downloaded on this computer and was left out.</numerusform>
            <numerusform>%n posts of the forum are not downloaded on this computer and were left out.</numerusform>
        </translation>
    </message>
    <message>
        <source>Export…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export the forum to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not refresh the index
Please try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refreshing the index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is a problem accessing this Forum: [%1]
Are you sure, you are member of that forum?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current balance: %1 Quibs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep for offline reading…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a forum first: its posts are kept for offline reading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark all as read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <comment>post title - date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
Dbl-Click to apply ignore status to all posts from this author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This post is currently ignored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not yet downloaded from IPFS cloud. Double click to download it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Currently no Forum has been selected.
Though you can create rough RTF files here
None of them can be posted to the cloud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No tags?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have not set any tag!
Are you sure you still want to post?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publishing the post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorry, no post can be greater than %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The same content was previously uploaded:
[%1]

If you still want to upload, please make some changes and try again. This system will NOT allow uploading exactly the same content that was previously used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error pinning to the IPFS cloud
Please contact %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your post [%1] was published in the forum %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not refreshed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorry, but the following draft is not available: 

[%1]

Did you save it? Our system creates a filename from the title and expects it to have an extension of .rtf (such as files saved by %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This post could not be downloaded now: %1
Double click to try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In reply to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In reply to %1 by %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show conversations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>reply title, date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 by %2, %3</source>
        <comment>reply title by author, date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n reply(s)</source>
        <translation>
            <numerusform>%n reply</numerusform>
            <numerusform>%n replies</numerusform>
        </translation>
    </message>
    <message>
        <source>Replies to this post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quote</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PostsListModel</name>
    <message>
        <source>, new</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, ignored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not disclosed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, kept</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n reply(s)</source>
        <translation>
            <numerusform>%n reply</numerusform>
            <numerusform>%n replies</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (%2, %3, last %4)</source>
        <comment>title (replies, new replies, latest reply&apos;s date)</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n new</source>
        <translation>
            <numerusform>%n new</numerusform>
            <numerusform>%n new</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (%2, last %3)</source>
        <comment>title (replies, latest reply&apos;s date)</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, reply at level %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, collapsed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PublishFlow</name>
    <message>
        <source>The pinning service %1 answered with no address, which is not the address of the post it was sent. The post was not registered and nothing was spent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pinning service %1 answered with the address %2, which is not the address of the post it was sent. The post was not registered and nothing was spent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the forum service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the forum service (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the pinning service %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not get the index file for %1
Please contact %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The forum service could not ask its IPFS node whether the post is stored there: the node is down, busy or failing. The post was not registered and nothing was spent. Try again in a while.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The forum service&apos;s IPFS node gave an answer that does not show it holds the post. The post was not registered and nothing was spent. If this keeps happening, please contact %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The forum service failed while registering the post. Try again in a while; if it keeps failing, please contact %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The forum service does not find the post among the pinned content, so it did not register it, and nothing was spent. Try again in a while; if it keeps failing, please contact %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The forum %1 already lists this post. Nothing was spent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are not enough Quibs in the forum %1 to pay for the post. The post was not registered and nothing was spent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The creator of the forum %1 has paused it. The post was not registered and nothing was spent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The forum service says this computer is not a member of the forum %1. The post was not registered and nothing was spent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The forum service could not read the post&apos;s address %1. The post was not registered and nothing was spent. Please contact %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The forum service did not register the post (%1). Nothing was spent. Please contact %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The exchange with %1 failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Quotation</name>
    <message>
        <source>%1 wrote on %2:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 wrote:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A member who is not named wrote on %1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A member who is not named wrote:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RefreshRound</name>
    <message>
        <source>The service sent no index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1: %n new post(s)</source>
        <translation>
            <numerusform>%1: %n new post</numerusform>
            <numerusform>%1: %n new posts</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RichViews</name>
    <message>
        <source>Sorry. ONLY RTF files can be loaded</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SampleForum</name>
    <message>
        <source>TheZanyJournal is a simple example of a forum. Most of the content in this is just nonsensical parody but you can get a rough idea on how a forum works.

You can delete this forum&apos;s folder later</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SearchScope</name>
    <message>
        <source>Search notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search drafts of [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search posts of [%1]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Steps</name>
    <message>
        <source>Checking membership</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sealing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asking permission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registering</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Create/Join</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forums</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creators can stop/restart membership<byte value="xd"/>
and also pause/resume the forum.<byte value="xd"/>
Clicking here will open a web page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do read the documentation at least once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read our extensive FAQ. It should answer all your questions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Our pricing is very affordable!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This will give a brief idea of who we are<byte value="xd"/>
and it will also take you to your own notes here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dbl click to Show/Hide Corvada</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List of forums you have created/joined<byte value="xd"/>
Double-click to select it (will refresh too)<byte value="xd"/>
Click to see local description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description of the selected forum (This is readonly)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Descriptions should be clear on what<byte value="xd"/>
the forum does and how much it costs<byte value="xd"/>
to join. If you are not happy, you should <byte value="xd"/>
NOT join the forum. Report bad forums<byte value="xd"/>
to %1 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use %1 for a free email alias</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quibs are our internal currency (tokens).<byte value="xd"/>
Buy Quibs, get a Quib code and<byte value="xd"/>
use that code to make a payment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use CamelCase (UpperCase &amp; LowerCase) <byte value="xd"/>
Only alphanumeric, without spaces. <byte value="xd"/>
Length: 12 to 25 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Quib Code here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purchase Quibs* here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You need not deposit all the setup Quibs.  The balance will get collected from those who join the forum later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value is in Indian Rupees. <byte value="xd"/>
Rs 100 is ~0.14 USD <byte value="xd"/>
Note our payment gateway accepts most currencies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new forum is activated ONLY after 3 members.<byte value="xd"/>
That value here is the limit below which IDs are hidden.<byte value="xd"/>
Read documentation and/or FAQ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>members</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to enter the description and then confirm creation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To invite others, make sure you give them the right forum credentials. Two types of forum credentials (editor or viewer) would be saved. They are saved on this computer when the forum is created. Look under the data folder of this utility on this computer.  Read docs for details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>** The current setup fee is mentioned at our pricing page. Click here for the current pricing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Our pricing is affordable, and flexible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join a forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the ID of forum you want to join</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Quib code here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each forum creator would have set the minimum joining fee.  Read the description of the forum using the link above before you join!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste the Forum credentials (either editor or viewer)<byte value="xd"/>
IMPORTANT: Do NOT add anything extra!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join the forum. Paste the correct credentials <byte value="xd"/>
you got from the forum creator.<byte value="xd"/>
Do NOT add anything extra!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*Quibs are our internal currency (aka tokens)<byte value="xd"/>
100 Quibs  = 1 Indian Rupee. (~$0.14 USD)<byte value="xd"/>
So for depositing 100 Rupees, you should<byte value="xd"/>
get a Quib Code for 10000 Quibs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search downloaded forum posts or drafts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here to refresh posts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Credit balance: 0 Quibs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Quibs into this forum:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here to add the Quibs represented by <byte value="xd"/>
the Quib Code in the box, into this Forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter quib code here. Double click to add the quibs into this forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drafts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search the data files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double click to download post from IPFS cloud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List all current drafts<byte value="xd"/>
Asterix means the article was already posted.<byte value="xd"/>
Right click on draft, to delete it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TitleOfPost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If checked, this post is ignored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double click to apply ignore status to all entries by this author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The current topic is shown here. It is readonly.<byte value="xd"/>
To create new content, give a title below and <byte value="xd"/>
press create/edit. Once you are ready, then Post!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here to show posts that match at least the selected tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl-click to select multiple tags. <byte value="xd"/>
Double click to show posts with that tag<byte value="xd"/>
Right click to delete newly created tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter new tag thougtfully. Create only if you <byte value="xd"/>
want a finer facet in the post you are creating</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to create a new tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title of new post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens an external RTF editor. <byte value="xd"/>
This utility will be suspended till you return!<byte value="xd"/>
Switch to &quot;Post&quot; mode, to send this to the forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check selected tags and contents before posting!<byte value="xd"/>
Switch to &quot;Drafts&quot; mode in order to edit this </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scratch pad mode. Select a forum from the &apos;Forum tab&apos; for actual work</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Critical error. Important file: corvada.ini is missing
Download the full archive of the Corvada client application
from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application has been minimized into the system tray
Double click on its icon there to show it again

Modify value of &quot;showminimwarn&quot; to 0 inside corvada.ini then this dialog will not be shown again, from next session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide Corvada</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is an invalid integer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Control forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Documentation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fa&amp;q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Pricing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forum description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forum &amp;ID:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deposit &amp;setup fee** Enter Quib Code:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set mi&amp;nimum joining fee ( &gt;= 100 rupees) for new members. Creators from India get a commission for each member added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show &amp;user IDs after </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum joining fee in rupees</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show user IDs after this many members</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One final step to c&amp;reate a forum!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Forum ID:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deposit joinin&amp;g fee. Enter Quib Code:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;mail (optional. for notifications)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Enter forum credentials (editor or viewer)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One final step to &amp;join a forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Quibs this forum holds. Activate it to buy Quibs at the payment gateway, then enter the Quib code in the box beside it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Posts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;ignore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Marks the selected posts as ignored: they stay in the list, greyed and struck through, and their documents are not shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The open forum&apos;s tags. Select tags to list only the posts that carry them (with the Tags label), or to give them to the post you publish.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create/&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;ost!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current forum balance. If this forum Quibs are less,<byte value="xd"/>
click here to visit our payment gateway and buy Quibs.<byte value="xd"/>
Then paste the Quib code into the box after &quot;Add Quibs into this forum&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Corvada</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n new post(s)</source>
        <translation>
            <numerusform>%n new post</numerusform>
            <numerusform>%n new posts</numerusform>
        </translation>
    </message>
    <message>
        <source>Refreshing the forums</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 not refreshed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keeping %1 of %2 posts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the post this one answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In reply to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Con&amp;versations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List each post with its replies nested under it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conversations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replies to this post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click a reply, or press Enter on it, to show it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Write in the composer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writes the draft of this title in Corvada&apos;s own editor; a new post when the title is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change passphrase…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts a draft answering the post in view; text selected in it is quoted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts a draft titled after the post in view, with its tags, that answers it. Text selected in the post is quoted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts a reply quoting the selection, else the post&apos;s first paragraph</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts a draft answering the post in view, quoting the text selected in it, else its first paragraph, under a line naming its author and date.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Q&amp;uote</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save credential te&amp;xts…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writes the texts that let new members join this forum<byte value="xd"/>
to a folder you choose</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save credential texts</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>About Corvada</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forums for people who mean what they write:
sealed on your computer, kept on IPFS.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paid, privacy-protected forums with encrypted posts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Made by the Corvada team</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Built with open-source components</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(notices)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>check update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPFS Gateway:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>click to continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPFS Gateway: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvada logo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>UPI is India&apos;s Unified Payments Interface.

Commission on the joining fees of new members is paid only to a UPI id given here. Type the UPI id twice, so a typing mistake cannot send your commission elsewhere.

If you get a UPI id later, e-mail it together with the forum id to our support address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notifications about your forum can be sent to an e-mail address. It is optional.

For privacy, use a free alias from the Veilmail service instead of your own address. With the Pushover app you can receive the notifications on your phone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How to write description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About UPI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Visit Veilmail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email notifications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do read the instructions in the other tabs if you are creating a forum for the first time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UPI ID has to be given here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same UPI ID has to be given again here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Optional. Email address for receiving notifications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check everthing properly before clicking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description of a forum has to be between
500 to 50000 characters
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UPI empty?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have not given any UPI! Indian creators can get healthy commissions via UPI! 

Do you want to still proceed?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you do specify a UPI, both the values must be same</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forum Description [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We got this from the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forum description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options and help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give &amp;UPI ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UPI ID a&amp;gain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Email (optional)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;reate!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write what the forum is for, the legal terms members agree to when they join, and the joining fee you have set.

The description must be between 500 and 50,000 characters of rich text (formatting included).

For rich text with pictures, prepare it in a word processor such as %1, then copy and paste it here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can copy and paste from %1 here for rich text. Max 50000 characters</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm5</name>
    <message>
        <source>Search...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search the documents&apos; files themselves, RTF codes included, as well as their text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to show title in forum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Building the search index: %1 of %2 documents. Searching the files meanwhile (slower).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking the search index: %1 of %2 documents. Searching the files meanwhile (slower).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Building the search index. Searching the files meanwhile (slower).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking the search index. Searching the files meanwhile (slower).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to open file &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Case Sensitive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Regular Expression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ra&amp;w RTF (read every file)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search &amp;this:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing found.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Transfer</name>
    <message>
        <source>Host name resolution for &quot;%1&quot; failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to %1 failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection to %1 timed out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS certificate of %1 could not be verified: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not load the certificate authorities in &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not initialize OpenSSL library</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No secure connection to %1 could be set up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection to %1 broke off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 closed the connection without answering.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The transfer with %1 failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TransferErrors</name>
    <message>
        <source>Check that the proxy is running and that its address is right (Proxy in the [NETWORK] section of corvada.ini, or the proxy environment variables when that is empty), then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvada could not reach the proxy %1: its host name is not known.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvada could not reach the proxy %1: it refused the connection or is not running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvada could not get through the proxy %1: it did not answer in time.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VerifiedFetch</name>
    <message>
        <source>Set IPFS_gateway in the [URLS] section of corvada.ini.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The post could not be downloaded: the IPFS gateway %1 could not be reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The post could not be downloaded: the IPFS gateway %1 sent it too slowly, so it was given up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The post could not be downloaded: the IPFS gateway %1 does not have it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The post could not be downloaded: the IPFS gateway %1 refused it (status %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The post could not be downloaded: what the IPFS gateway %1 sent is not this post, so it was refused.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The post could not be downloaded from the IPFS gateway %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check that this computer is online (and any proxy it needs), then try again in a while. More gateways can be listed in IPFS_fallback_gateways in the [URLS] section of corvada.ini.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try again in a while. If this gateway is often slow, list a faster one in IPFS_fallback_gateways in the [URLS] section of corvada.ini, or lower MinRate in its [NETWORK] section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A post that was published a short while ago can take some time to reach a gateway: try again in a while, or list more gateways in IPFS_fallback_gateways in the [URLS] section of corvada.ini.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try again in a while, or list another gateway in IPFS_fallback_gateways in the [URLS] section of corvada.ini.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n other gateway(s) failed before it.</source>
        <translation>
            <numerusform>%n other gateway failed before it.</numerusform>
            <numerusform>%n other gateways failed before it.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>corvada::ChangePassphraseWindow</name>
    <message>
        <source>Change passphrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current passphrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;urrent passphrase:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;hange</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The current passphrase is not right; nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The master passphrase is changed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvada::Composer</name>
    <message>
        <source>Composer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags of the post, separated by commas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T&amp;ags:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Formatting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text of the post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bulleted &amp;list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Numbered list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quotation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lin&amp;k…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Picture…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draft status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit in the e&amp;xternal editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit in the external editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;ost!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A draft titled &quot;%1&quot; exists already; this one is kept as &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The draft could not be saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address of the link (https://… or mailto:…):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a web or mail address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture could not be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The post&apos;s pictures would be too large to show: a post shows pictures of at most %n megapixels in all.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Post title cannot be blank</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvada::KeyChoiceWindow</name>
    <message>
        <source>Protect your private files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvada keeps your forum passphrases, kept posts, drafts and notes sealed under a key of this computer, so that a copy of this folder, a backup or a lost computer shows nothing of them. Choose where the key is kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvada::KeyHomeBox</name>
    <message>
        <source>Keep the key in the desktop&apos;s &amp;keyring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keyring opens it whenever you are logged in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No keyring of the desktop answers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protect with a master &amp;passphrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Master passphrase:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The &amp;same passphrase again:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Master passphrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The same passphrase again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How strong it is shows below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvada local key</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Too short: at least %n characters.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Weak: a longer passphrase of several words is much harder to guess.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fair.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strong.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The two passphrases differ.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvada::ProgressDisplay</name>
    <message>
        <source>Stopping...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This step can no longer be stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvada::RecoveryTextWindow</name>
    <message>
        <source>Your recovery text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is the recovery text of your local key. It is shown only now. Print it or write it down and keep it somewhere safe, away from this computer: with it you open your files on another computer, or when the keyring or the passphrase is lost. Whoever has it can open them too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recovery text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;opy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I have &amp;kept it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvada recovery text</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvada::UnlockWindow</name>
    <message>
        <source>Unlock Corvada</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Master passphrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Master passphrase:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recovery text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Recovery text (14 groups of five characters):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Unlock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the recovery &amp;text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the recovery text you kept when the key was made, and choose where the key is kept from now on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your private files are locked. Type your master passphrase to open them.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
