<?php
// Installs WordPress into the run's empty database: site settings as the real site has them (French
// title, Paris time, pretty permalinks), the sample content removed.
require __DIR__ . '/bootstrap.php';

define('WP_INSTALLING', true);
require_once '/usr/share/wordpress/wp-load.php';
require_once ABSPATH . 'wp-admin/includes/upgrade.php';

$fixtures = json_decode(file_get_contents(__DIR__ . '/fixtures.json'), true);
// No mail leaves a test site (the install would notify its administrator).
add_filter('pre_wp_mail', '__return_false');
$result = wp_install('Zentrovia', 'admin', 'admin@example.fr', false, '', wp_generate_password(24));
if (is_wp_error($result)) {
    zvr_fail('wp_install: ' . $result->get_error_message());
}

update_option('timezone_string', $fixtures['timezone']);
update_option('permalink_structure', '/%postname%/');
update_option('default_comment_status', 'open');
update_option('comment_registration', 0);
update_option('show_avatars', 1);

// The sample post, page and comment of a fresh install are not part of the fixtures.
foreach (get_posts(['post_type' => ['post', 'page'], 'post_status' => 'any', 'numberposts' => -1]) as $post) {
    wp_delete_post($post->ID, true);
}
foreach (get_comments(['status' => 'all']) as $comment) {
    wp_delete_comment($comment->comment_ID, true);
}
flush_rewrite_rules(true);
