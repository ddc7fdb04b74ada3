// The page plays the part of a console: it shows what the game writes as
// text, hands the game a line when it reads and a key when it pauses, and
// lets the browser do the line editing.  Everything else is the game's.
// This part wires the others: the screen (screen.js) and its new text in
// view (reveal.js), what is announced (announce.js), the player's keys
// (input.js) and what they hand the game (feed.js), what the browser
// keeps (kept.js), the record of the game (record.js) that plays it back
// (resume.js), the calls the game makes (calls.js), what the page says of
// itself (notices.js), the controls at its foot (controls.js) and what is
// fetched of the site (site.js).
'use strict';

(function () {
  const { start: startGame } = window.eskerwynContract;
  const byId = (id) => document.getElementById(id);

  const site = window.eskerwynSite;
  site.linkManifest();

  const body = document.body;
  const answer = byId('answer');
  const controls = byId('controls');

  const notices = window.eskerwynNotices.create({
    status: byId('status'), elsewhere: byId('elsewhere'),
    elsewhereText: byId('elsewhere-text'), playHere: byId('play-here'),
  }, { onPlayHere: () => tabs.take().then(resume) });
  const showError = notices.error;

  const keptGame = window.eskerwynKept.game(byId('version').textContent.trim());
  const announce = window.eskerwynAnnounce.create({
    spoken: byId('spoken'), question: byId('question'), answer,
    screen: byId('screen'),
  });
  // The screen's text, in a block of its own before the answer field:
  // text that comes never moves the field within the screen, so a screen
  // reader does not take the focus to have moved away from it.
  const screen = window.eskerwynScreen.create({
    view: byId('view'), earlier: byId('earlier'), screen: byId('screen'),
    screenText: byId('screen-text'),
  }, () => announce.drop());
  const inView = window.eskerwynReveal.create({ screen: byId('screen'),
    screenText: byId('screen-text'), covering: [controls] });
  const feed = window.eskerwynFeed.create();

  const record = window.eskerwynRecord.create(keptGame, {
    show: (text) => screen.show(text),
    cannotReplay: (why) => cannotReplay(why),
  });
  const input = window.eskerwynInput.create({ answer, screen: byId('screen'), controls },
    {
      feed, echo: record.echo, waitsForLine: () => body.dataset.state === 'line',
      endUnseen: () => inView.endUnseen(),
    });
  const hint = byId('hint');

  // The state for tests and styles (contract.js: STATES); `waits` counts
  // the waits.
  let waits = 0;
  function setState(state) {
    if (state === 'running' && body.dataset.state !== 'running') {
      inView.answered();
    }
    body.dataset.state = state;
    if (state === 'line' || state === 'key') {
      waits += 1;
      body.dataset.waits = String(waits);
      if (state === 'line') {
        announce.ask(screen.lastLine());
      }
      announce.speak();
      // At a pause on a touch screen, the hint to tap follows its prompt.
      inView.reveal(state === 'key' && hint.offsetHeight > 0 ? hint : answer);
    }
  }

  // The kept game did not play back as it was: a new game begins, with a
  // word why.
  function cannotReplay(why) {
    keptGame.forget();
    begin(`The game kept from your last visit ${why}, so a new game has begun.`);
  }

  // One game at a time in this browser: kept by the tab that plays it
  // alone.
  const tabs = window.eskerwynTabs.create(window.eskerwynKept.storage, {
    onTaken() {
      record.keep();
      stopHere('The game is now being played in another tab.');
    },
  });
  // Another tab plays: this one plays nothing, and offers to take over.
  function stopHere(text) {
    playing = 0;
    feed.reset();
    setState('elsewhere');
    notices.elsewhere(text);
  }

  // Between waits the game may be left: the page kept where it was.
  const keep = () => {
    if (tabs.owner) {
      record.keep();
    }
  };
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      keep();
    }
  });
  window.addEventListener('pagehide', keep);

  // The generation of the game the page plays (0: none); a game that
  // New game or another tab replaced finds itself no longer current.
  let playing = 0;
  const calls = window.eskerwynCalls.create(
    { record, feed, input, screen, announce }, { setState, keep, showError });

  // Once what was changed has been drawn, and a screen reader told.
  const afterFrame = () => new Promise((resolve) =>
    requestAnimationFrame(() => setTimeout(resolve, 0)));

  let generations = 0;
  // A new game, or the kept one played back (`entries`); `notice` is a
  // word for the player about what happened to the kept one.
  async function play(notice = '', entries = []) {
    const generation = ++generations;
    playing = generation;
    record.reset(entries);
    feed.reset();
    screen.reset();
    inView.reset();
    announce.reset();
    answer.value = '';
    notices.reset(notice);
    foot.reset();
    setState('running');
    // A new game starts at the top of the page, its title in full.
    window.scrollTo(0, 0);
    answer.focus({ preventScroll: true });
    const wasm = await site.gameWasm();
    if (playing !== generation) {
      return;
    }
    const { exited } = await startGame(window.createEskerwyn, wasm,
      calls.forGame(() => playing === generation),
      { printErr: (text) => showError(text) });
    const exitStatus = await exited;
    if (playing !== generation) {
      return;
    }
    record.ended();
    // What came after the last wait, then the end, said once: by the
    // live region for the story, by New game for the end.
    announce.speak(true);
    screen.markLastPauseAnswered();
    foot.ended(exitStatus);
    // The answer field goes a frame after the focus has left it: a
    // screen reader that finds its focus gone looks for it in the text
    // nearby, and reads the last text again there, as if typed (Orca in
    // Firefox).
    await afterFrame();
    if (playing !== generation) {
      return;
    }
    setState('ended');
    foot.showEnd();
  }

  function begin(notice, entries) {
    play(notice, entries)
      .catch((error) => showError(String(error && error.stack || error)));
  }
  // "New game" starts afresh and forgets the kept one (here, in a tab
  // that another had taken the game from, once it is this one's again).
  const foot = window.eskerwynControls.create({
    controls, smaller: byId('smaller'), larger: byId('larger'),
    save: byId('save'), newGame: byId('new-game'), ended: byId('ended'),
  }, {
    transcript: () => screen.transcript(),
    onNewGame() {
      notices.reset('');
      tabs.take().then(() => {
        keptGame.forget();
        begin();
      });
    },
  });

  site.keepOffline();
  // The title is on the page already: it is drawn before the game loads.
  // A game under way when the page was left is taken up where it was.
  function resume() {
    const { entries, why } = keptGame.load();
    if (why !== null) {
      cannotReplay(why);
    } else {
      begin('', entries);
    }
  }
  afterFrame().then(() => {
    if (tabs.elsewhere()) {
      stopHere('The game is being played in another tab.');
    } else {
      tabs.claim();
      resume();
    }
  });
})();
