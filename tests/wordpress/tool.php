<?php
// What a test does to the run's WordPress outside its HTTP routes, as the site's administrators or
// its own expiry would:
//   tool.php member LOGIN PASSWORD DISPLAY_NAME   makes a member (or finds it) and prints its id
//   tool.php end-sessions LOGIN                   ends every session of a member, as "sign out
//                                                 everywhere" or an expired remembered cookie does
//   tool.php sessions LOGIN                       prints, one a line, the seconds each session of a
//                                                 member has left
require __DIR__ . '/bootstrap.php';

require_once '/usr/share/wordpress/wp-load.php';

$command = $argv[1] ?? '';
if ($command === 'member' && $argc === 5) {
    $user = get_user_by('login', $argv[2]);
    $id = $user ? $user->ID : wp_insert_user([
        'user_login' => $argv[2],
        'user_pass' => $argv[3],
        'user_email' => $argv[2] . '@example.fr',
        'display_name' => $argv[4],
        'nickname' => $argv[4],
        'role' => 'subscriber',
    ]);
    if (is_wp_error($id)) {
        zvr_fail('wp_insert_user ' . $argv[2] . ': ' . $id->get_error_message());
    }
    echo $id, "\n";
} elseif ($command === 'end-sessions' && $argc === 3) {
    $user = get_user_by('login', $argv[2]);
    if (!$user) {
        zvr_fail('no member ' . $argv[2]);
    }
    WP_Session_Tokens::get_instance($user->ID)->destroy_all();
} elseif ($command === 'sessions' && $argc === 3) {
    $user = get_user_by('login', $argv[2]);
    if (!$user) {
        zvr_fail('no member ' . $argv[2]);
    }
    foreach (WP_Session_Tokens::get_instance($user->ID)->get_all() as $session) {
        echo $session['expiration'] - time(), "\n";
    }
} elseif ($command === 'age-comments' && $argc === 3) {
    // The member's comments of the last minutes made a minute older: out of the reach of WordPress's
    // 15 s flood check. The seeded ones keep their dates.
    $user = get_user_by('login', $argv[2]);
    if (!$user) {
        zvr_fail('no member ' . $argv[2]);
    }
    global $wpdb;
    $wpdb->query($wpdb->prepare("UPDATE $wpdb->comments SET comment_date = comment_date - INTERVAL 1 MINUTE, "
        . "comment_date_gmt = comment_date_gmt - INTERVAL 1 MINUTE "
        . "WHERE user_id = %d AND comment_date_gmt > UTC_TIMESTAMP() - INTERVAL 10 MINUTE", $user->ID));
} else {
    zvr_fail('usage: tool.php member LOGIN PASSWORD DISPLAY_NAME | end-sessions LOGIN | sessions LOGIN | '
        . 'age-comments LOGIN');
}
