// The chest, the dungeon door, the creatures and the finale, played on a
// Box in every state that matters.
#include "box.h"
#include "console_capture.h"
#include "narration.h"
#include "run_game.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets up a Box in a chosen state, plays one scene against a scripted console, and compares the
// whole output and the flags left behind. The chest and door scenes share one path: a table row
// goes through expectScene, which builds the Box, runs the scene and checks text and flags
// together. The creatures and the finale loop over their own data instead. The scenes take no
// console argument, so a ConsoleCapture has to exist before a scene is called, and the input it
// still holds afterwards tells how much the scene read.
const std::string kChestOpener =
    "You see a chest sitting in the middle of the room.\n\n";
const std::string kChestMenu =
    "(E)xamine Chest  (O)pen Chest  (P)ick Lock  (B)ack  :  ";
const std::string kDoorMenu =
    "(E)xamine Door  (S)peak  (O)pen Door  (P)ick Lock  (B)ack  :  ";
const std::string kWrongAction = "Please enter a correct action.\n";

// Filled by position in the tables below, so reordering the fields would silently change what each
// row means: {false, true, false} is a picked chest with the key still inside.
struct Flags {
    bool hasKey, chestUnlocked, damselFreed;
};

Box boxWith(Flags flags)
{
    Box rooms;
    rooms.hasKey = flags.hasKey;
    rooms.chestUnlocked = flags.chestUnlocked;
    rooms.damselFreed = flags.damselFreed;
    // In these tests a freed prisoner goes with an opened door, so a row needs no fourth flag;
    // expectScene checks that the pair still agrees after the scene.
    rooms.doorOpened = flags.damselFreed;
    return rooms;
}

Flags flagsOf(const Box& rooms)
{
    return {rooms.hasKey, rooms.chestUnlocked, rooms.damselFreed};
}

// EXPECT_EQ needs this to compare two states, and the stream operator below lets a failure print
// the flags by name.
bool operator==(Flags a, Flags b)
{
    return a.hasKey == b.hasKey && a.chestUnlocked == b.chestUnlocked &&
           a.damselFreed == b.damselFreed;
}

std::ostream& operator<<(std::ostream& out, Flags f)
{
    return out << "{key " << f.hasKey << ", unlocked " << f.chestUnlocked
               << ", freed " << f.damselFreed << "}";
}

// One answer of a menu, or the whole scene when it ends on its own.
struct MenuCase {
    const char* name;
    Flags before;
    const char* input;
    std::string answer;  // what follows the first prompt
    Flags after;
};

const Flags kLocked{false, false, false};
const Flags kUnlocked{false, true, false};
const Flags kEmptied{true, true, false};

// An answer that lets the menu go on, then Back.
std::string thenBack(const std::string& lines, const std::string& menu)
{
    // The letter read is not echoed, so an answer starts by ending the prompt's line. The text in
    // lines brings its own line end, and the one added here leaves an empty line before the menu
    // returns. Back itself writes nothing, which is why no text follows the menu.
    return "\n" + lines + "\n" + menu;
}

std::string keyFound()
{
    std::string text = passageText(passage(narration::kKeyFound));
    text.pop_back();  // the last line is left open
    return "\n" + text;
}

// Plays the scene from the case's state: its opening and first prompt,
// then the case's answer, and the flags it leaves.
void expectScene(void (Box::*scene)(), const std::string& opening,
                 const MenuCase& c)
{
    Box rooms = boxWith(c.before);
    ConsoleCapture console(c.input);
    (rooms.*scene)();
    EXPECT_EQ(console.output(), opening + c.answer);
    EXPECT_EQ(flagsOf(rooms), c.after);
    EXPECT_EQ(rooms.doorOpened, rooms.damselFreed);
}

class Chest : public testing::TestWithParam<MenuCase> {};

TEST_P(Chest, AnswersByStateAndLetter)
{
    expectScene(&Box::key, kChestOpener + kChestMenu, GetParam());
}

// Rows whose input ends in b prove that the menu came back for another letter.
// OpenUnlockedWinsTheKey has no b: the scene must end by itself, as a further read would meet the
// end of the input and add a complaint. In PickThenOpenOnOneLine, p unlocks the chest and o then
// acts on that new state within the same call, going from kLocked to kEmptied.
INSTANTIATE_TEST_SUITE_P(
    Menu, Chest,
    testing::Values(
        MenuCase{"BackAtOnce", kLocked, "b", "", kLocked},
        MenuCase{"BackUpperCase", kUnlocked, "B", "", kUnlocked},
        MenuCase{"ExamineLocked", kLocked, "eb",
                 thenBack("It's a locked chest.\n", kChestMenu), kLocked},
        MenuCase{"ExamineUnlocked", kUnlocked, "Eb",
                 thenBack("It's the chest you unlocked.\n", kChestMenu),
                 kUnlocked},
        MenuCase{
            "OpenLocked", kLocked, "ob",
            thenBack("It's locked.  Trying picking the lock.\n", kChestMenu),
            kLocked},
        MenuCase{"OpenUnlockedWinsTheKey", kUnlocked, "O", keyFound(),
                 kEmptied},
        MenuCase{"PickLocked", kLocked, "pb",
                 thenBack("You pick the lock.\n", kChestMenu), kUnlocked},
        MenuCase{"PickUnlocked", kUnlocked, "Pb",
                 thenBack("Since you already picked the lock the only thing "
                          "left to pick is your nose.\n",
                          kChestMenu),
                 kUnlocked},
        MenuCase{"PickThenOpenOnOneLine", kLocked, "po\n",
                 thenBack("You pick the lock.\n", kChestMenu) + keyFound(),
                 kEmptied},
        MenuCase{"OtherLetterLocked", kLocked, "xb",
                 thenBack(kWrongAction, kChestMenu), kLocked},
        MenuCase{"DigitUnlocked", kUnlocked, "5b",
                 thenBack(kWrongAction, kChestMenu), kUnlocked},
        MenuCase{"DoorLetterIsNoChestLetter", kLocked, "sb",
                 thenBack(kWrongAction, kChestMenu), kLocked},
        // Once the input has ended the menu complains once and leaves.
        MenuCase{"EndOfInput", kLocked, "", "\n" + kWrongAction, kLocked},
        MenuCase{"EndOfInputAfterALetter", kLocked, "p",
                 thenBack("You pick the lock.\n", kChestMenu) + "\n" +
                     kWrongAction,
                 kUnlocked}),
    CaseName());

TEST(Chest, OnceEmptiedSaysSoAndNothingElse)
{
    for (Flags state : {kEmptied, Flags{true, true, true}}) {
        Box rooms = boxWith(state);
        ConsoleCapture console("eop");
        rooms.key();
        EXPECT_EQ(console.output(),
                  "You've already taken the key from the chest.\n");
        // The letters are all still waiting, so the scene returned without asking for a choice.
        EXPECT_EQ(console.pending(), "eop");
    }
}

const std::string kDoorOpener =
    passageText(passage(narration::kDoorIntroduction)) + "\n";
const std::string kLockedDoor = "This door is securely locked and prickles "
                                "with magic.  Your lock picking \n"
                                "skills might not be up to the task.\n";
const std::string kNoPicking =
    "No amount of lock picking will open this door as the magic barrier "
    "around "
    "it \nis too strong.  Perhaps a key may be found.\n";
const std::string kPlea = passageText(passage(narration::kPrisonerPlea));
const Flags kFreed{true, true, true};

class Door : public testing::TestWithParam<MenuCase> {};

TEST_P(Door, AnswersByKeyAndLetter)
{
    expectScene(&Box::damsel, kDoorOpener + kDoorMenu, GetParam());
}

// The key decides the answers to examine and open, while speak and pick answer alike with or
// without it. The input sSb plays the plea twice, showing that both cases of the letter work and
// that listening changes no flag. OpenWithKeyFreesThePrisoner carries no b, as opening ends the
// scene, and its flags move from kEmptied to kFreed with the key still in hand.
INSTANTIATE_TEST_SUITE_P(
    Menu, Door,
    testing::Values(
        MenuCase{"BackWithoutKey", kLocked, "b", "", kLocked},
        MenuCase{"BackWithKey", kEmptied, "B", "", kEmptied},
        MenuCase{"ExamineWithoutKey", kLocked, "eb",
                 thenBack(kLockedDoor, kDoorMenu), kLocked},
        // A picked chest lock is not the key.
        MenuCase{"ExamineChestUnlocked", kUnlocked, "Eb",
                 thenBack(kLockedDoor, kDoorMenu), kUnlocked},
        MenuCase{
            "ExamineWithKey", kEmptied, "eb",
            thenBack("The key you found looks like it might fit the lock.\n",
                     kDoorMenu),
            kEmptied},
        MenuCase{"SpeakWithoutKey", kLocked, "sSb",
                 thenBack(kPlea, kDoorMenu) + thenBack(kPlea, kDoorMenu),
                 kLocked},
        MenuCase{"SpeakWithKey", kEmptied, "sb", thenBack(kPlea, kDoorMenu),
                 kEmptied},
        MenuCase{"OpenWithoutKey", kLocked, "ob",
                 thenBack("You'll need a key to open this door.\n", kDoorMenu),
                 kLocked},
        MenuCase{"OpenChestUnlocked", kUnlocked, "Ob",
                 thenBack("You'll need a key to open this door.\n", kDoorMenu),
                 kUnlocked},
        MenuCase{"OpenWithKeyFreesThePrisoner", kEmptied, "o",
                 "\n" + passageText(passage(narration::kDoorOpened)), kFreed},
        MenuCase{"PickWithoutKey", kLocked, "pb",
                 thenBack(kNoPicking, kDoorMenu), kLocked},
        MenuCase{"PickWithKey", kEmptied, "Pb",
                 thenBack(kNoPicking, kDoorMenu), kEmptied},
        MenuCase{"OtherLetter", kEmptied, "?b",
                 thenBack(kWrongAction, kDoorMenu), kEmptied},
        MenuCase{"EndOfInput", kEmptied, "", "\n" + kWrongAction, kEmptied}),
    CaseName());

TEST(Door, OnceOpenedOnlySaysSo)
{
    Box rooms = boxWith(kFreed);
    ConsoleCapture console("o");
    rooms.damsel();
    EXPECT_EQ(
        console.output(),
        "You've already saved the young girl from her evil father.  Try \n"
        "doing something else as your efforts are wasted here.\n");
    // The o is left unread: an opened door is answered before any menu is reached.
    EXPECT_EQ(console.pending(), "o");
    EXPECT_TRUE(rooms.hasKey);
}

struct CreatureCase {
    const char* name;
    void (Box::*meet)();
    bool Box::*dead;
    Passage kill;
    Passage revisit;
};

// The order has to match creatureFlags, since the test below uses a row's index to pick the flag
// it expects to be set.
const CreatureCase kCreatures[] = {
    {"gobliiin", &Box::gobliiin, &Box::gobliiinDead,
     passage(narration::kGobliiinKill), passage(narration::kGobliiinRevisit)},
    {"minitaur", &Box::minitaur, &Box::minitaurDead,
     passage(narration::kMinitaurKill), passage(narration::kMinitaurRevisit)},
    {"black knight", &Box::blackKnight, &Box::blackKnightDead,
     passage(narration::kBlackKnightKill),
     passage(narration::kBlackKnightRevisit)},
};

std::vector<bool> creatureFlags(const Box& rooms)
{
    return {rooms.gobliiinDead, rooms.minitaurDead, rooms.blackKnightDead};
}

TEST(Creatures, KillOnceThenTheSameRevisitEveryTime)
{
    for (std::size_t i = 0; i < std::size(kCreatures); ++i) {
        const CreatureCase& creature = kCreatures[i];
        Box rooms;
        {
            // The block ends this capture before the revisits make theirs, so each output holds a
            // single visit.
            ConsoleCapture console;
            (rooms.*creature.meet)();
            EXPECT_EQ(console.output(), passageText(creature.kill))
                << creature.name;
        }
        std::vector<bool> expected(3, false);
        // For the minitaur i is 1 and the expected flags are false, true, false: a kill marks that
        // creature and leaves the others alone.
        expected[i] = true;
        EXPECT_EQ(creatureFlags(rooms), expected) << creature.name;
        for (int visit = 0; visit < 3; ++visit) {
            ConsoleCapture console;
            (rooms.*creature.meet)();
            EXPECT_EQ(console.output(), passageText(creature.revisit))
                << creature.name;
            EXPECT_EQ(creatureFlags(rooms), expected) << creature.name;
        }
    }
}

TEST(Creatures, TheKnightsSceneIsTheSameWithTheMinitaurAlive)
{
    Box rooms;
    ConsoleCapture console;
    rooms.blackKnight();
    EXPECT_EQ(console.output(),
              passageText(passage(narration::kBlackKnightKill)));
    EXPECT_FALSE(rooms.minitaurDead);
}

// The finale's screens, as the pause prompts divide them.
std::vector<std::vector<std::string>> finaleScreens(Box rooms)
{
    // The default device is not interactive, so the pauses inside the finale go by without waiting
    // for a key.
    ConsoleCapture console;
    rooms.king();
    // Starting with one empty screen makes the count one more than the number of prompts: three
    // prompts give four screens. The prompt lines themselves are left out, so they do not add to
    // the sizes tested.
    std::vector<std::vector<std::string>> screens(1);
    for (const std::string& line : screenLines(console.output())) {
        if (line == kPausePrompt) {
            screens.emplace_back();
        } else {
            screens.back().push_back(line);
        }
    }
    return screens;
}

TEST(Finale, FourScreensWithTheRetortOnlyWhenThePrisonerWasFreed)
{
    struct Case {
        Flags flags;
        std::size_t secondScreen;
    };
    // An emptied chest gives the same 19 lines as a fresh game; freeing the prisoner adds three to
    // the second screen, 22 in all.
    for (Case c : {Case{kLocked, 19}, Case{kEmptied, 19}, Case{kFreed, 22}}) {
        auto screens = finaleScreens(boxWith(c.flags));
        // A fatal check, because the lines after it index the four screens.
        ASSERT_EQ(screens.size(), 4u);
        EXPECT_EQ(screens[0].size(), 18u);
        EXPECT_EQ(screens[1].size(), c.secondScreen);
        EXPECT_EQ(screens[2].size(), 15u);
        EXPECT_EQ(screens[3].size(), 5u);
        const bool retort =
            std::find(screens[1].begin(), screens[1].end(),
                      narration::kRetort[0]) != screens[1].end();
        EXPECT_EQ(retort, c.flags.damselFreed);
        EXPECT_EQ(screens[3].back(), "=====================");
    }
}

TEST(Finale, DependsOnNothingButThePrisoner)
{
    Box plain;
    Box busy;
    // The flags used in these tests are all set here except the two that go with the prisoner,
    // damselFreed and doorOpened.
    busy.hasKey = busy.chestUnlocked = true;
    busy.gobliiinDead = busy.minitaurDead = busy.blackKnightDead = true;
    EXPECT_EQ(finaleScreens(plain), finaleScreens(busy));
}

}  // namespace
